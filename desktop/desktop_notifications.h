#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace ostrel {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus socket in the runtime
// folder when there is one; empty when there is no bus, and never an address that would have
// one started ("autolaunch:").
QString SessionBusAddress();

// Where there is no session bus, points libdbus at one that cannot exist, so that nothing in
// the process (Qt's own tray and menu checks under X11 too) has it start a bus of its own,
// which would outlive us. Call before the application object exists.
void KeepABusFromBeingStarted();

// Notifications straight to the desktop's notification service over the session bus, for
// the desktops where no tray shows our icon. The bus is spoken to only from a thread of its
// own with short time-outs, so a bus that does not answer costs the notification, never the
// main loop's time or the program's end. A missing bus or service is said once on standard
// error and the program goes on. Main thread only.
class DesktopNotifications final : public QObject {
    Q_OBJECT

public:
    enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };
    using BusAddress = std::function<QString()>;

    // `address` is asked for the bus at the first notification, not before, so a program
    // that never notifies never touches the bus.
    explicit DesktopNotifications(BusAddress address = &SessionBusAddress,
                                  QObject* parent = nullptr);
    ~DesktopNotifications() override;

    void Show(const QString& summary, const QString& body, Urgency urgency);

    struct Shared;

private:
    void Delivered(const QString& failure);
    void ReportUnreachable(const QString& why);

    BusAddress FAddressSource;
    bool FAsked = false;
    QString FAddress;
    std::shared_ptr<Shared> FShared;
    std::thread FSender;
    // Said once until a notification gets through again.
    bool FReported = false;
};

} // namespace ostrel
