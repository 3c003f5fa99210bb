#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/tray_fixture.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <chrono>
#include <memory>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Qt's own tray code looks for an X11 tray that the offscreen platform has not got, and says
// so; not ours to fix, so not shown.
class QuietTrayWarnings {
public:
    // The rule applies to the whole program, so a test holds one of these objects for its own
    // length, and the destructor takes the rule away again.
    QuietTrayWarnings() { QLoggingCategory::setFilterRules("qt.core.qobject.connect=false"); }
    ~QuietTrayWarnings() { QLoggingCategory::setFilterRules(QString()); }
    // Not copyable, since the end of a copy would lift the rule while the first object is still in
    // use.
    QuietTrayWarnings(const QuietTrayWarnings&) = delete;
    QuietTrayWarnings& operator=(const QuietTrayWarnings&) = delete;
};

} // namespace

class TrayAreaTest : public QObject, private TrayPictures {
    Q_OBJECT

private slots:
    // Made here and not in a constructor, because by now QTEST_MAIN has set up the application
    // that pictures need.
    void initTestCase() { MakePictures(); }

    void qtAreaWithoutTray();
    void qtAreaTrayComesLate();
    void qtAreaKeepsOneIcon();
    void qtAreaForwardsActivations_data();
    void qtAreaForwardsActivations();
    void trayOnQtArea();
};

void TrayAreaTest::qtAreaWithoutTray() {
    QtNotifyArea area([] { return false; });
    area.SetIcon(FAppIcon);
    area.SetToolTip("tip");
    area.Show();
    // Without a tray Show creates no icon; it only notes that one is wanted.
    QCOMPARE(area.Icon(), nullptr);
    QVERIFY(area.WaitsForTray());
    // Hiding withdraws the wish, so a tray that came later would get nothing.
    area.Hide();
    QVERIFY(!area.WaitsForTray());

    // The component goes on without one.
    auto tray = std::make_unique<TZorTray>(area);
    // The component is taken through its whole life on the same area: shown, changed, hidden and
    // deleted, with no icon at any point.
    tray->SetVisible(true);
    tray->SetHint("Recording");
    tray->SetIconIndex(1);
    tray->SetVisible(false);
    tray.reset();
    QCOMPARE(area.Icon(), nullptr);
}

// A tray host that starts after the program gets the icon, with what it shows by then; one
// that starts after the icon was hidden again gets none.
void TrayAreaTest::qtAreaTrayComesLate() {
    const QuietTrayWarnings quiet;
    bool hosted = false;
    int asked = 0;
    const auto check = [&hosted, &asked] {
        ++asked;
        return hosted;
    };
    QtNotifyArea area(check, std::chrono::milliseconds(1));
    TZorTray tray(area);
    tray.SetStaticIcon(FStaticIcon);
    tray.SetVisible(true);
    tray.SetHint("Recording COM1");
    QVERIFY(area.WaitsForTray());
    OSTREL_TRY_VERIFY(asked > 3);
    QCOMPARE(area.Icon(), nullptr);
    // Asked less and less often while no host comes.
    QVERIFY(area.NextRecheck() > std::chrono::milliseconds(1));
    QVERIFY(area.NextRecheck() <= QtNotifyArea::MaxRecheck);

    hosted = true;
    OSTREL_TRY_VERIFY(area.Icon() != nullptr);
    QVERIFY(area.Icon()->isVisible());
    QVERIFY(!area.WaitsForTray());
    QCOMPARE(area.Icon()->toolTip(), QString("Recording COM1"));
    QCOMPARE(area.Icon()->icon().cacheKey(), FStaticIcon.cacheKey());

    QtNotifyArea other(check, std::chrono::milliseconds(1));
    hosted = false;
    other.Show();
    QVERIFY(other.WaitsForTray());
    OSTREL_TRY_VERIFY(other.NextRecheck() > std::chrono::milliseconds(1));
    other.Hide();
    QVERIFY(!other.WaitsForTray());
    QCOMPARE(other.Icon(), nullptr);
    // A new show asks soon again.
    other.Show();
    QCOMPARE(other.NextRecheck(), std::chrono::milliseconds(1));
}

void TrayAreaTest::qtAreaKeepsOneIcon() {
    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    const QIcon first = Solid(Qt::red);
    const QIcon second = Solid(Qt::green);
    area.SetIcon(first);
    area.SetToolTip("Waiting");
    // Setting the picture and the tip creates nothing; that is left to Show.
    QCOMPARE(area.Icon(), nullptr);

    area.Show();
    // Kept to show later that hiding and showing again reuses this very object.
    QSystemTrayIcon* icon = area.Icon();
    QVERIFY(icon != nullptr);
    QVERIFY(icon->isVisible());
    QVERIFY(!area.WaitsForTray());
    QCOMPARE(icon->icon().cacheKey(), first.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Waiting"));
    // The Qt icon carries no menu, so a right press comes through as an activation and the
    // component decides what to do with it.
    QCOMPARE(icon->contextMenu(), nullptr);

    // A change touches only what it names.
    area.SetToolTip("Recording");
    QCOMPARE(icon->icon().cacheKey(), first.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Recording"));
    area.SetIcon(second);
    QCOMPARE(icon->icon().cacheKey(), second.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Recording"));

    // Hidden and shown again: the same icon, with what was set while hidden.
    area.Hide();
    QVERIFY(!icon->isVisible());
    area.SetToolTip("Stopped");
    area.Show();
    QCOMPARE(area.Icon(), icon);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QString("Stopped"));
    QCOMPARE(icon->contextMenu(), nullptr);
}

void TrayAreaTest::qtAreaForwardsActivations_data() {
    // Held as int and turned back into the enum when the signal is sent.
    QTest::addColumn<int>("reason");

    QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger);
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick);
    QTest::newRow("context") << int(QSystemTrayIcon::Context);
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick);
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown);
}

void TrayAreaTest::qtAreaForwardsActivations() {
    QFETCH(int, reason);

    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    QSignalSpy spy(&area, &NotifyArea::activated);
    area.SetIcon(FAppIcon);
    area.Show();
    // Sent from the Qt icon itself, in place of a real tray. The area passes on every reason
    // unchanged, even Unknown; sorting them out is left to the component.
    emit area.Icon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].value<QSystemTrayIcon::ActivationReason>(),
             QSystemTrayIcon::ActivationReason(reason));
}

void TrayAreaTest::trayOnQtArea() {
    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    QList<Raised> popups;
    auto tray = std::make_unique<TZorTray>(area);
    tray->SetOnPopup(Fixture::Keep(popups));
    tray->SetHint("Recording COM1");
    tray->SetStaticIcon(FStaticIcon);
    tray->SetVisible(true);
    QSystemTrayIcon* icon = area.Icon();
    QVERIFY(icon != nullptr);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QString("Recording COM1"));
    QCOMPARE(icon->icon().cacheKey(), FStaticIcon.cacheKey());

    emit icon->activated(QSystemTrayIcon::Context);
    OSTREL_TRY_COMPARE(popups.size(), 1);
    QCOMPARE(popups[0].Button, TMouseButton::mbRight);

    // Deleted while its activation is on its way: nothing is raised on it.
    emit icon->activated(QSystemTrayIcon::Context);
    tray.reset();
    QVERIFY(!icon->isVisible());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(popups.size(), 1);
}

OSTREL_WIDGET_TEST_MAIN(TrayAreaTest)
#include "tray_area_test.moc"
