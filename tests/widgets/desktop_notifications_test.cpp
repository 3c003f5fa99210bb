#include "desktop/desktop_notifications.h"
#include "desktop/notify_area.h"
#include "support/private_bus.h"
#include "support/qt_test_wait.h"
#include "support/temp_dir.h"
#include "support/widget_test_main.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPixmap>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Where the code under test would find the session bus: nowhere, so that no test can reach
// the user's own.
constexpr const char* NoSessionBus = "unix:path=/nonexistent/ostrel-test-no-bus";

// A connection of its own to `bus`, as a separate program would have.
QDBusConnection Connect(const PrivateBus& bus, const QString& name) {
    return QDBusConnection::connectToBus(bus.Address(), name);
}

// What a notification service got.
struct Notification {
    QString AppName;
    uint ReplacesId = 0;
    QString AppIcon;
    QString Summary;
    QString Body;
    QStringList Actions;
    QVariantMap Hints;
    int ExpireTimeout = 0;
};

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationService(const PrivateBus& bus)
        : FBus(Connect(bus, QStringLiteral("service"))) {
        FRegistered = FBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportScriptableSlots) &&
                      FBus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotificationService() override {
        FBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        FBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    bool Registered() const { return FRegistered; }
    std::vector<Notification> Got;

public slots:
    // The parameter types make up the D-Bus signature of the call, so a changed type here would
    // keep the message from arriving.
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                             const QString& summary, const QString& body,
                             const QStringList& actions, const QVariantMap& hints,
                             int expireTimeout) {
        // The initialisers follow the order of Notification's fields. The answer is the new count,
        // so the first message gets id 1 and no message gets 0.
        Got.push_back({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return uint(Got.size());
    }

private:
    QDBusConnection FBus;
    bool FRegistered = false;
};

// Standard error into a file for the capture's time.
class CapturedStandardError {
public:
    CapturedStandardError() : FPath(FDir.File(QStringLiteral("stderr"))) {
        // What is still buffered belongs to the old standard error and must leave before the
        // descriptor is switched. FSaved then keeps the old target for the destructor.
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        const int file = ::open(qPrintable(FPath), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedStandardError() {
        // Flushed before the switch back, so that late output still lands in the file.
        std::fflush(stderr);
        ::dup2(FSaved, STDERR_FILENO);
        ::close(FSaved);
    }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    // Can be called again and again while the capture goes on, as the waiting checks do. Empty
    // lines are dropped, so a file without output gives an empty list.
    QStringList Lines() const {
        std::fflush(stderr);
        return QString::fromUtf8(ReadFile(FPath)).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    TempDir FDir;
    QString FPath;
    int FSaved = -1;
};

QIcon SomeIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::green);
    return QIcon(picture);
}

} // namespace

class DesktopNotificationsTest : public QObject {
    Q_OBJECT

public:
    // Keeps only a pointer, so the bus has to outlive the test object; main declares it earlier
    // for that.
    explicit DesktopNotificationsTest(const PrivateBus& bus) : FBus(&bus) {}

private slots:
    void init() {
        if (!FBus->Problem().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no private bus: ") + FBus->Problem()));
    }
    // Runs after each test and each data row, so the next one starts with a connection of its own.
    void cleanup() { QDBusConnection::disconnectFromBus(QStringLiteral("client")); }

    void withoutTrayTheServiceIsAsked_data();
    void withoutTrayTheServiceIsAsked();
    void aShownIconKeepsItsOwnMessages();
    void missingServiceSaidOnce();
    void missingBusSaidOnce();
    void aSilentBusNeverHoldsTheCaller();
    void noBusIsLookedForWhereThereIsNone();

private:
    DesktopNotifications::BusAddress Client() const {
        return [this] { return FBus->Address(); };
    }

    const PrivateBus* FBus;
};

void DesktopNotificationsTest::withoutTrayTheServiceIsAsked_data() {
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("urgency");
    // A warning has to arrive with urgency 2, an ordinary message with 1.
    QTest::newRow("alarm") << true << 2;
    QTest::newRow("data back") << false << 1;
}

void DesktopNotificationsTest::withoutTrayTheServiceIsAsked() {
    QFETCH(bool, warning);
    QFETCH(int, urgency);
    FakeNotificationService service(*FBus);
    QVERIFY(service.Registered());
    QtNotifyArea area([] { return false; }, std::chrono::seconds(60), Client());
    area.SetIcon(SomeIcon());
    area.Show();
    QVERIFY(!area.IsShown());

    const CapturedStandardError errors;
    QElapsedTimer took;
    took.start();
    area.ShowMessage(QStringLiteral("Ostrel"), QStringLiteral("Нет данных с 22.12.2026 10:15:03"),
                     warning);
    // Not waited for: the service, in this very thread, cannot have answered yet.
    QVERIFY(took.elapsed() < Scaled(10000));
    QVERIFY(service.Got.empty());
    OSTREL_TRY_COMPARE(service.Got.size(), size_t(1));

    const Notification& got = service.Got.front();
    QCOMPARE(got.AppName, QStringLiteral("Ostrel"));
    QCOMPARE(got.ReplacesId, 0u);
    QCOMPARE(got.AppIcon, QStringLiteral("ostrel"));
    QCOMPARE(got.Summary, QStringLiteral("Ostrel"));
    QCOMPARE(got.Body, QStringLiteral("Нет данных с 22.12.2026 10:15:03"));
    QCOMPARE(got.Actions, QStringList());
    QCOMPARE(got.ExpireTimeout, -1);
    // Notification services read the urgency as a byte; one of another type may be ignored.
    QCOMPARE(got.Hints.value(QStringLiteral("urgency")).metaType().id(), int(QMetaType::UChar));
    QCOMPARE(int(got.Hints.value(QStringLiteral("urgency")).value<uchar>()), urgency);
    QCOMPARE(got.Hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("net.ostrel.Ostrel"));
    QCOMPARE(errors.Lines(), QStringList());
}

// While the tray shows the icon, the message is Qt's beside it: the service hears only the one
// sent after the icon went.
void DesktopNotificationsTest::aShownIconKeepsItsOwnMessages() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    FakeNotificationService service(*FBus);
    QVERIFY(service.Registered());
    QtNotifyArea area([] { return true; }, std::chrono::seconds(60), Client());
    area.SetIcon(SomeIcon());
    area.Show();
    QVERIFY(area.IsShown());
    area.ShowMessage(QStringLiteral("Ostrel"), QStringLiteral("beside the icon"), true);
    area.Hide();
    area.ShowMessage(QStringLiteral("Ostrel"), QStringLiteral("from the service"), false);
    OSTREL_TRY_COMPARE(service.Got.size(), size_t(1));
    QCOMPARE(service.Got.front().Body, QStringLiteral("from the service"));
    QLoggingCategory::setFilterRules(QString());
}

// A bus with nobody to show notifications: one line, whatever the number of alarms, and the
// program goes on at once.
void DesktopNotificationsTest::missingServiceSaidOnce() {
    DesktopNotifications notifications(Client());
    const CapturedStandardError errors;
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < 3; ++i)
        notifications.Show(QStringLiteral("Ostrel"), QStringLiteral("alarm"),
                           DesktopNotifications::Urgency::Critical);
    QVERIFY(took.elapsed() < Scaled(10000));
    OSTREL_TRY_COMPARE(errors.Lines().size(), qsizetype(1));
    QVERIFY2(errors.Lines().front().startsWith(QStringLiteral("Ostrel: ")),
             qPrintable(errors.Lines().front()));
    QVERIFY(errors.Lines().front().contains(QStringLiteral("org.freedesktop.Notifications")));

    // Said again once it worked in between: the service went away a second time.
    {
        FakeNotificationService service(*FBus);
        notifications.Show(QStringLiteral("Ostrel"), QStringLiteral("back"),
                           DesktopNotifications::Urgency::Normal);
        OSTREL_TRY_COMPARE(service.Got.size(), size_t(1));
    }
    OSTREL_TRY_VERIFY(!Connect(*FBus, QStringLiteral("client"))
                           .interface()
                           ->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))
                           .value());
    notifications.Show(QStringLiteral("Ostrel"), QStringLiteral("alarm"),
                       DesktopNotifications::Urgency::Critical);
    OSTREL_TRY_COMPARE(errors.Lines().size(), qsizetype(2));
}

// No session bus at all, through the program's own default: one line and nothing else.
void DesktopNotificationsTest::missingBusSaidOnce() {
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray(NoSessionBus));
    QtNotifyArea area([] { return false; });
    const CapturedStandardError errors;
    area.ShowMessage(QStringLiteral("Ostrel"), QStringLiteral("alarm"), true);
    area.ShowMessage(QStringLiteral("Ostrel"), QStringLiteral("data back"), false);
    QTRY_VERIFY(!errors.Lines().isEmpty());
    QTest::qWait(200);
    const QStringList lines = errors.Lines();
    QCOMPARE(lines.size(), qsizetype(1));
    QVERIFY2(lines.front().contains(QStringLiteral("уведомления")), qPrintable(lines.front()));
}

// A bus that takes connections and never answers (stopped, as a hung session's may be): the
// caller goes on at once, the notification is lost and said lost, and the end does not wait.
void DesktopNotificationsTest::aSilentBusNeverHoldsTheCaller() {
    FakeNotificationService service(*FBus);
    QVERIFY(service.Registered());
    FBus->Pause(true);
    const CapturedStandardError errors;
    QElapsedTimer took;
    took.start();
    {
        DesktopNotifications notifications(Client());
        for (int i = 0; i < 3; ++i)
            notifications.Show(QStringLiteral("Ostrel"), QStringLiteral("alarm"),
                               DesktopNotifications::Urgency::Critical);
        QVERIFY(took.elapsed() < Scaled(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.Lines().isEmpty(), Patience());
        QCOMPARE(errors.Lines().size(), qsizetype(1));
        QVERIFY2(errors.Lines().front().contains(QStringLiteral("уведомления")),
                 qPrintable(errors.Lines().front()));
        took.restart();
    }
    QVERIFY2(took.elapsed() < Scaled(10000), qPrintable(QString::number(took.elapsed())));
    FBus->Pause(false);
    QVERIFY(service.Got.empty());
}

// Without an address and without the runtime folder's bus there is no bus, and none is made.
void DesktopNotificationsTest::noBusIsLookedForWhereThereIsNone() {
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    TempDir runtime;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.Path()));
    QCOMPARE(SessionBusAddress(), QString());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "autolaunch:");
    QCOMPARE(SessionBusAddress(), QString());
    // The bus of a systemd user session, found where it lives.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(runtime.File(QStringLiteral("bus")));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QVERIFY(SessionBusAddress().startsWith(QStringLiteral("unix:path=")));
    QVERIFY(SessionBusAddress().endsWith(QStringLiteral("/bus")));
    ::close(socket);
    // Nothing else in the process may have libdbus start one either, and it still counts as none.
    ::unlink(path.constData());
    KeepABusFromBeingStarted();
    QVERIFY(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty());
    QCOMPARE(SessionBusAddress(), QString());
    QVERIFY(!QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("probe"))
                 .isConnected());
    QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);

    // Nothing connects: no bus of our own is started, and the line says why.
    DesktopNotifications notifications([] { return QString(); });
    const CapturedStandardError errors;
    notifications.Show(QStringLiteral("Ostrel"), QStringLiteral("alarm"),
                       DesktopNotifications::Urgency::Critical);
    QCOMPARE(errors.Lines().size(), qsizetype(1));
    QVERIFY2(errors.Lines().front().contains(QStringLiteral("нет сеансовой шины")),
             qPrintable(errors.Lines().front()));
}

int main(int argc, char** argv) {
    // Before anything in Qt looks for the session bus, which it asks for only once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoSessionBus);
    // Started before any thread is: a fork from a process with threads is beyond the thread
    // sanitizer.
    const PrivateBus bus;
    QApplication application(argc, argv);
    DesktopNotificationsTest test(bus);
    return ostrel::test::RunWidgetTest(test, argc, argv);
}

#include "desktop_notifications_test.moc"
