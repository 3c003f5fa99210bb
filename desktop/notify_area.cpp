#include "notify_area.h"

#include <algorithm>

namespace ostrel {

QtNotifyArea::QtNotifyArea(TrayCheck trayAvailable, std::chrono::milliseconds recheck,
                           DesktopNotifications::BusAddress notificationBus)
    : FTrayAvailable(std::move(trayAvailable)), FFirstRecheck(recheck),
      FNotifications(std::move(notificationBus)) {
    FWaitForTray.setInterval(recheck);
    connect(&FWaitForTray, &QTimer::timeout, this, [this] {
        FWaitForTray.setInterval(std::min(FWaitForTray.intervalAsDuration() * 2, MaxRecheck));
        ShowWhereHosted();
    });
}

QtNotifyArea::~QtNotifyArea() = default;

void QtNotifyArea::SetIcon(const QIcon& icon) {
    FIconPicture = icon;
    if (FIcon)
        FIcon->setIcon(icon);
}

void QtNotifyArea::SetToolTip(const QString& tip) {
    FToolTip = tip;
    if (FIcon)
        FIcon->setToolTip(tip);
}

void QtNotifyArea::Show() {
    FWanted = true;
    if (!FWaitForTray.isActive())
        FWaitForTray.setInterval(FFirstRecheck);
    ShowWhereHosted();
}

void QtNotifyArea::Hide() {
    FWanted = false;
    FWaitForTray.stop();
    if (FIcon)
        FIcon->hide();
}

void QtNotifyArea::ShowMessage(const QString& title, const QString& message, bool warning) {
    // Qt shows a message only beside an icon a tray host shows; without one (GNOME has no
    // tray) the notification service is asked directly.
    if (IsShown())
        FIcon->showMessage(title, message,
                           warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
    else
        FNotifications.Show(title, message,
                            warning ? DesktopNotifications::Urgency::Critical
                                    : DesktopNotifications::Urgency::Normal);
}

void QtNotifyArea::ShowWhereHosted() {
    if (!FWanted || !FTrayAvailable)
        return;
    if (!FTrayAvailable()) {
        if (!FWaitForTray.isActive())
            FWaitForTray.start();
        return;
    }
    FWaitForTray.stop();
    if (!FIcon) {
        // No context menu on it, ever: the owner opens its own on a Context activation.
        FIcon = std::make_unique<QSystemTrayIcon>();
        connect(FIcon.get(), &QSystemTrayIcon::activated, this, &NotifyArea::activated);
    }
    FIcon->setIcon(FIconPicture);
    FIcon->setToolTip(FToolTip);
    FIcon->show();
}

} // namespace ostrel
