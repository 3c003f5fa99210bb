#pragma once

#include "desktop/desktop_notifications.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

// Our one icon in the desktop's notify area (the tray), in QSystemTrayIcon's terms. It has no
// menu of its own: its owner opens one on a Context activation, when and where it chooses.
// Main thread only.
class NotifyArea : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& tip) = 0;
    // Asks for the icon to be in the tray, or out of it; a tray host that is missing now
    // shows it once it comes.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // True only while the icon really is in a tray, where a click can bring the window back.
    virtual bool IsShown() const = 0;
    // A desktop notification, beside the icon while it is shown and straight from the
    // desktop's notification service while it is not; `warning` asks for the warning look.
    virtual void ShowMessage(const QString& title, const QString& message, bool warning) = 0;

signals:
    // Emitted directly: a receiver that may delete the icon connects queued.
    void activated(QSystemTrayIcon::ActivationReason reason);
};

// The notify area through QSystemTrayIcon.
class QtNotifyArea final : public NotifyArea {
    Q_OBJECT

public:
    using TrayCheck = std::function<bool()>;

    // `trayAvailable` says whether a tray host runs now; asked at every show and, while an icon
    // waits for a host, after `recheck`, then twice as long each time up to MaxRecheck: a
    // desktop without a tray (GNOME's) is not asked every few seconds all day. `notificationBus` is
    // where messages go while the icon is not shown.
    explicit QtNotifyArea(TrayCheck trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
                          std::chrono::milliseconds recheck = std::chrono::seconds(2),
                          DesktopNotifications::BusAddress notificationBus = &SessionBusAddress);
    ~QtNotifyArea() override;

    void SetIcon(const QIcon& icon) override;
    void SetToolTip(const QString& tip) override;
    void Show() override;
    void Hide() override;
    // Qt keeps its icon visible while the tray host is gone (and docks it again when a host
    // comes back), so the host is asked too.
    bool IsShown() const override { return FIcon && FIcon->isVisible() && FTrayAvailable(); }
    void ShowMessage(const QString& title, const QString& message, bool warning) override;

    // The icon in the tray, or null while none has been put there.
    QSystemTrayIcon* Icon() const { return FIcon.get(); }
    bool WaitsForTray() const { return FWaitForTray.isActive(); }
    std::chrono::milliseconds NextRecheck() const { return FWaitForTray.intervalAsDuration(); }
    static constexpr std::chrono::milliseconds MaxRecheck{60'000};

private:
    void ShowWhereHosted();

    TrayCheck FTrayAvailable;
    std::chrono::milliseconds FFirstRecheck;
    QIcon FIconPicture;
    QString FToolTip;
    bool FWanted = false;
    // Qt adds an icon only to a tray it found at show(), so one that comes later is
    // looked for here.
    QTimer FWaitForTray;
    std::unique_ptr<QSystemTrayIcon> FIcon;
    DesktopNotifications FNotifications;
};

} // namespace ostrel
