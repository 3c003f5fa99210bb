#include "desktop_notifications.h"

#include "platform/standard_error.h"
#include "platform/termination_signals.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <dbus/dbus.h>
#include <sys/stat.h>

namespace ostrel {

namespace {

const char* const ServiceName = "org.freedesktop.Notifications";
const char* const ServicePath = "/org/freedesktop/Notifications";

// Long enough for a service the bus starts on demand, short enough that a silent bus costs
// only the notifications of those seconds.
constexpr int HelloTimeoutMs = 5000;
constexpr int NotifyTimeoutMs = 10000;
// One wait on the bus, between the looks for the end.
constexpr int StepMs = 50;
// What the end waits for the sender before leaving it to finish alone.
constexpr auto EndWait = std::chrono::milliseconds(500);

struct Notice {
    QByteArray Summary;
    QByteArray Body;
    unsigned char Urgency = 1;
};

// Owns a libdbus error and frees it.
struct BusError {
    BusError() { dbus_error_init(&Error); }
    ~BusError() { dbus_error_free(&Error); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    QString Text() const {
        return QString::fromUtf8(dbus_error_is_set(&Error) ? Error.message : "?");
    }
    DBusError Error;
};

struct MessageDeleter {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

// A private connection of the sender's own. QtDBus is not used here: its connect has no
// time-out and blocks its one shared thread, which the program's exit then waits for. Nor are
// libdbus's blocking calls: their time-out does not cover a bus that never answers the
// authentication, so every wait is a loop of short ones that also looks for the end.
class BusConnection {
public:
    explicit BusConnection(const std::atomic<bool>& stop) : FStop(stop) {}
    ~BusConnection() { Drop(); }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Empty on success, else why the notice did not get through.
    QString Send(const QByteArray& address, const Notice& notice) {
        if (FConnection && !dbus_connection_get_is_connected(FConnection))
            Drop();
        if (!FConnection) {
            const QString failure = Connect(address);
            if (!failure.isEmpty())
                return failure;
        }
        Message call(dbus_message_new_method_call(ServiceName, ServicePath, ServiceName, "Notify"));
        if (!call || !AppendNotify(call.get(), notice))
            return QStringLiteral("out of memory");
        return Call(call.get(), NotifyTimeoutMs);
    }

private:
    QString Connect(const QByteArray& address) {
        BusError error;
        FConnection = dbus_connection_open_private(address.constData(), &error.Error);
        if (!FConnection)
            return error.Text();
        dbus_connection_set_exit_on_disconnect(FConnection, FALSE);
        // What dbus_bus_register does, with a time-out of our own.
        Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                   DBUS_INTERFACE_DBUS, "Hello"));
        const QString failure =
            hello ? Call(hello.get(), HelloTimeoutMs) : QStringLiteral("out of memory");
        if (!failure.isEmpty())
            Drop();
        return failure;
    }

    // Empty once the reply has come and is no error.
    QString Call(DBusMessage* call, int timeoutMs) {
        DBusPendingCall* sent = nullptr;
        if (!dbus_connection_send_with_reply(FConnection, call, &sent, timeoutMs) || !sent)
            return QStringLiteral("disconnected");
        const std::unique_ptr<DBusPendingCall, void (*)(DBusPendingCall*)> pending(
            sent, &dbus_pending_call_unref);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!dbus_pending_call_get_completed(pending.get())) {
            if (FStop || std::chrono::steady_clock::now() >= deadline) {
                dbus_pending_call_cancel(pending.get());
                return QStringLiteral("no reply within %1 s").arg(timeoutMs / 1000);
            }
            if (!dbus_connection_read_write_dispatch(FConnection, StepMs)) {
                dbus_pending_call_cancel(pending.get());
                return QStringLiteral("disconnected");
            }
        }
        const Message reply(dbus_pending_call_steal_reply(pending.get()));
        BusError error;
        if (reply && dbus_set_error_from_message(&error.Error, reply.get()))
            return error.Text();
        return reply ? QString() : QStringLiteral("no reply");
    }

    static bool AppendNotify(DBusMessage* call, const Notice& notice) {
        const char* appName = "Ostrel";
        const dbus_uint32_t replacesId = 0;
        const char* icon = "ostrel";
        const char* summary = notice.Summary.constData();
        const char* body = notice.Body.constData();
        // Lets the desktop group the notifications under the program's own entry.
        const char* desktopEntry = "net.ostrel.Ostrel";
        const dbus_int32_t expireTimeout = -1;
        DBusMessageIter arguments;
        DBusMessageIter actions;
        DBusMessageIter hints;
        dbus_message_iter_init_append(call, &arguments);
        bool ok = dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &appName) &&
                  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &replacesId) &&
                  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &icon) &&
                  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &summary) &&
                  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &body);
        ok = ok && dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &actions) &&
             dbus_message_iter_close_container(&arguments, &actions);
        ok = ok && dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
             // A byte on the wire, as the service expects.
             AppendHint(&hints, "urgency", DBUS_TYPE_BYTE, "y", &notice.Urgency) &&
             AppendHint(&hints, "desktop-entry", DBUS_TYPE_STRING, "s", &desktopEntry) &&
             dbus_message_iter_close_container(&arguments, &hints);
        return ok && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &expireTimeout);
    }

    static bool AppendHint(DBusMessageIter* hints, const char* key, int type, const char* signature,
                           const void* value) {
        DBusMessageIter entry;
        DBusMessageIter variant;
        return dbus_message_iter_open_container(hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
               dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
               dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant) &&
               dbus_message_iter_append_basic(&variant, type, value) &&
               dbus_message_iter_close_container(&entry, &variant) &&
               dbus_message_iter_close_container(hints, &entry);
    }

    void Drop() {
        if (!FConnection)
            return;
        dbus_connection_close(FConnection);
        dbus_connection_unref(FConnection);
        FConnection = nullptr;
    }

    const std::atomic<bool>& FStop;
    DBusConnection* FConnection = nullptr;
};

} // namespace

// Between the main thread and the sender; outlives the notifications object when the sender
// is still waiting on the bus at the end.
struct DesktopNotifications::Shared {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Ended;
    std::deque<Notice> Queue;
    std::atomic<bool> Stop = false;
    bool Finished = false;
};

// Under /dev/null, so no file can ever be there.
const char* const NoBusAddress = "unix:path=/dev/null/ostrel-no-session-bus";

QString SessionBusAddress() {
    QStringList usable;
    const QString given = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (given == QLatin1String(NoBusAddress))
        return {};
    for (const QString& address : given.split(u';', Qt::SkipEmptyParts))
        if (!address.startsWith(QStringLiteral("autolaunch:")))
            usable << address;
    if (!usable.isEmpty())
        return usable.join(u';');
    if (!given.isEmpty())
        return {};
    // Where a systemd user session keeps the bus.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray socket = QFile::encodeName(runtime + QStringLiteral("/bus"));
    struct stat status {};
    if (::stat(socket.constData(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return {};
    char* escaped = dbus_address_escape_value(socket.constData());
    if (!escaped)
        return {};
    const QString address = QStringLiteral("unix:path=") + QString::fromUtf8(escaped);
    dbus_free(escaped);
    return address;
}

void KeepABusFromBeingStarted() {
    // libdbus starts a bus (dbus-launch) only where the variable is unset.
    if (SessionBusAddress().isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", NoBusAddress);
}

DesktopNotifications::DesktopNotifications(BusAddress address, QObject* parent)
    : QObject(parent), FAddressSource(std::move(address)) {}

DesktopNotifications::~DesktopNotifications() {
    if (!FSender.joinable())
        return;
    std::unique_lock lock(FShared->Mutex);
    FShared->Stop = true;
    FShared->Queue.clear();
    FShared->Wake.notify_all();
    // The sender looks for the end between short waits on the bus; only a connect that the
    // system holds (a full backlog) could keep it longer, and then it ends alone.
    if (FShared->Ended.wait_for(lock, EndWait, [this] { return FShared->Finished; })) {
        lock.unlock();
        FSender.join();
    } else {
        FSender.detach();
    }
}

void DesktopNotifications::Show(const QString& summary, const QString& body, Urgency urgency) {
    if (!FAsked) {
        FAsked = true;
        FAddress = FAddressSource ? FAddressSource() : QString();
    }
    // Never "connected" without an address: libdbus would then start a bus of its own.
    if (FAddress.isEmpty()) {
        ReportUnreachable(tr("нет сеансовой шины"));
        return;
    }
    if (!FSender.joinable()) {
        FShared = std::make_shared<Shared>();
        const TerminationSignalsHeld held;
        FSender = std::thread([shared = FShared, address = FAddress.toUtf8(), owner = this] {
            BusConnection bus(shared->Stop);
            std::unique_lock lock(shared->Mutex);
            while (!shared->Stop) {
                if (shared->Queue.empty()) {
                    shared->Wake.wait(lock);
                    continue;
                }
                const Notice notice = shared->Queue.front();
                shared->Queue.pop_front();
                lock.unlock();
                QString failure;
                try {
                    failure = bus.Send(address, notice);
                } catch (...) {
                    failure = QStringLiteral("?");
                }
                lock.lock();
                // Under the lock, so never after the owner's end has begun.
                if (!shared->Stop)
                    QMetaObject::invokeMethod(
                        owner, [owner, failure] { owner->Delivered(failure); },
                        Qt::QueuedConnection);
            }
            shared->Finished = true;
            shared->Ended.notify_all();
        });
    }
    const std::lock_guard lock(FShared->Mutex);
    FShared->Queue.push_back({summary.toUtf8(), body.toUtf8(), static_cast<uchar>(urgency)});
    FShared->Wake.notify_all();
}

void DesktopNotifications::Delivered(const QString& failure) {
    if (failure.isEmpty())
        FReported = false;
    else
        ReportUnreachable(failure);
}

void DesktopNotifications::ReportUnreachable(const QString& why) {
    if (FReported)
        return;
    FReported = true;
    ReportOnStandardError(tr("уведомления рабочего стола не показываются (%1: %2)")
                              .arg(QString::fromLatin1(ServiceName), why),
                          ReportPriority::Warning);
}

} // namespace ostrel
