#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

// Notifications straight to the desktop's notification service over the session bus, for
// the desktops where no tray shows our icon. Never waits for the service: a missing bus or
// service is said once on standard error and the program goes on. Main thread only.
class DesktopNotifications final : public QObject {
    Q_OBJECT

public:
    enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };
    using BusConnect = std::function<QDBusConnection()>;

    // `connect` is asked for the bus at the first notification, not before, so a program
    // that never notifies never touches the bus.
    explicit DesktopNotifications(BusConnect connect = &QDBusConnection::sessionBus,
                                  QObject* parent = nullptr);

    void Show(const QString& summary, const QString& body, Urgency urgency);

private:
    void ReportUnreachable(const QString& why);

    BusConnect FConnect;
    std::optional<QDBusConnection> FBus;
    // Said once until a notification gets through again.
    bool FReported = false;
};

} // namespace ostrel
