/*
 * Sends notifications over D-Bus without waiting for the reply. Show gets the bus through the
 * function given to the constructor, posts a Notify call and leaves its outcome to a watcher.
 * Failures from either step meet in ReportUnreachable, where FReported keeps a run of them down to
 * one line on standard error.
 */
#include "desktop_notifications.h"

#include "standard_error.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

namespace {

const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString ServicePath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

DesktopNotifications::DesktopNotifications(BusConnect connect, QObject* parent)
    : QObject(parent), FConnect(std::move(connect)) {}

void DesktopNotifications::Show(const QString& summary, const QString& body, Urgency urgency) {
    // Asked for on first use, not in the constructor; later calls share the connection.
    if (!FBus)
        FBus = FConnect();
    if (!FBus->isConnected()) {
        // An unconnected bus may hold no error, so a fixed text stands in as the reason.
        const QDBusError error = FBus->lastError();
        ReportUnreachable(error.isValid() ? error.message() : tr("нет сеансовой шины"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceName, ServicePath, ServiceName,
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    // A byte on the wire, as the service expects.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(urgency)));
    // Lets the desktop group the notifications under the program's own entry.
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("net.ostrel.Ostrel"));
    // Order and types form the call's signature, hence the explicit uint and int. The 0 replaces
    // no earlier notification; -1 leaves the display time to the service.
    call << QStringLiteral("Ostrel") << uint(0) << QStringLiteral("ostrel") << summary << body
         << QStringList() << hints << int(-1);
    // Asynchronous: a service that hangs must not hold up the main loop and its recording.
    auto* watcher = new QDBusPendingCallWatcher(FBus->asyncCall(call), this);
    // With this as context, the lambda cannot run after the object is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                // Deleted later because the watcher is still emitting its signal.
                finished->deleteLater();
                // A success rearms the report: fail, fail, success, fail writes two lines.
                if (finished->isError())
                    ReportUnreachable(finished->error().message());
                else
                    FReported = false;
            });
}

void DesktopNotifications::ReportUnreachable(const QString& why) {
    if (FReported)
        return;
    FReported = true;
    ReportOnStandardError(
        tr("уведомления рабочего стола не показываются (%1: %2)").arg(ServiceName, why));
}

} // namespace ostrel
