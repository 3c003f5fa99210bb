#include "service_notifier.h"

#include "errors/exception.h"

#include <QCoreApplication>

#include <systemd/sd-daemon.h>

#include <cstdint>

namespace ostrel {

namespace {

// A status is one line of the protocol's "KEY=value" list.
QString OneLine(const QString& text) {
    QString line = text;
    line.replace(u'\n', u' ');
    return line;
}

} // namespace

ServiceNotifier::ServiceNotifier() {
    std::uint64_t interval = 0;
    // Also checks that the watchdog is meant for this process (WATCHDOG_PID).
    if (sd_watchdog_enabled(0, &interval) > 0)
        FWatchdogInterval = std::chrono::microseconds(interval);
}

QString ServiceNotifier::Notify(const QString& state) const {
    const int result = sd_notify(0, state.toUtf8().constData());
    return result < 0
               ? QCoreApplication::translate(
                     "ServiceNotifier", "не удаётся сообщить диспетчеру служб (NOTIFY_SOCKET): %1")
                     .arg(SystemErrorText(-result))
               : QString();
}

QString ServiceNotifier::Ready(const QString& status) const {
    return Notify(QStringLiteral("READY=1\nSTATUS=") + OneLine(status));
}

QString ServiceNotifier::Status(const QString& status) const {
    return Notify(QStringLiteral("STATUS=") + OneLine(status));
}

QString ServiceNotifier::Stopping() const {
    return Notify(QStringLiteral("STOPPING=1"));
}

QString ServiceNotifier::WatchdogPing() const {
    return Notify(QStringLiteral("WATCHDOG=1"));
}

} // namespace ostrel
