#pragma once

#include <QString>

#include <chrono>

namespace ostrel {

// The service manager that started the program (systemd, through NOTIFY_SOCKET): that it is
// ready, the status line `systemctl status` shows, the watchdog's pings and the stop. Without
// a manager every call does nothing and succeeds.
class ServiceNotifier {
public:
    ServiceNotifier();

    // The interval within which the manager wants a ping; zero when it watches nothing.
    std::chrono::microseconds WatchdogInterval() const { return FWatchdogInterval; }

    // Each returns an empty text, or why the manager could not be told.
    QString Ready(const QString& status) const;
    QString Status(const QString& status) const;
    QString Stopping() const;
    QString WatchdogPing() const;

private:
    QString Notify(const QString& state) const;

    std::chrono::microseconds FWatchdogInterval{0};
};

} // namespace ostrel
