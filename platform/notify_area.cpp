/*
 * Turns add, modify and delete requests into QSystemTrayIcon objects kept in a map by Id, and
 * turns their activations into messages for the owner's window. A request's flags choose which
 * fields take effect, for adds and changes alike. An activation is looked up again by Id and
 * posted only if the entry has both a callback message and a window.
 */
#include "notify_area.h"

#include "platform/message_window.h"

#include <optional>

namespace ostrel {

namespace {

// Qt reports presses and double clicks only: no mouse move, no button release, so
// WM_MOUSEMOVE and the button-up messages never come from this service.
std::optional<std::uint32_t> MouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONDOWN;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

QtNotifyArea::QtNotifyArea(TrayCheck trayAvailable) : FTrayAvailable(std::move(trayAvailable)) {}

QtNotifyArea::~QtNotifyArea() = default;

bool QtNotifyArea::ShellNotifyIcon(std::uint32_t message, const NotifyIconData& data) {
    switch (message) {
    case NIM_ADD:
        return Add(data);
    case NIM_MODIFY:
        return Modify(data);
    case NIM_DELETE:
        return Delete(data.Id);
    default:
        return false;
    }
}

QSystemTrayIcon* QtNotifyArea::IconFor(quintptr id) const {
    const auto found = FIcons.find(id);
    return found == FIcons.end() ? nullptr : found->second.Icon.get();
}

bool QtNotifyArea::Add(const NotifyIconData& data) {
    // An Id already in the map is refused before the tray is asked; an empty check counts as no
    // tray. Both tests come before the insertion, so a refused add leaves no entry behind.
    if (FIcons.contains(data.Id) || !FTrayAvailable || !FTrayAvailable())
        return false;
    Entry& entry = FIcons[data.Id];
    // No context menu on it, ever: the owner shows its own on WM_RBUTTONDOWN.
    entry.Icon = std::make_unique<QSystemTrayIcon>();
    entry.Window = data.Window;
    Apply(entry, data);
    // The icon is also the connection's context, so erasing the entry ends it. The lambda keeps
    // the Id rather than a reference to the entry.
    QObject::connect(
        entry.Icon.get(), &QSystemTrayIcon::activated, entry.Icon.get(),
        [this, id = data.Id](QSystemTrayIcon::ActivationReason reason) { Activated(id, reason); });
    entry.Icon->show();
    return true;
}

bool QtNotifyArea::Modify(const NotifyIconData& data) {
    const auto found = FIcons.find(data.Id);
    if (found == FIcons.end())
        return false;
    // The window changes only together with the callback message; a change of icon or tip alone
    // leaves the target as it was.
    if (data.Flags & NIF_MESSAGE)
        found->second.Window = data.Window;
    Apply(found->second, data);
    return true;
}

bool QtNotifyArea::Delete(quintptr id) {
    return FIcons.erase(id) > 0;
}

void QtNotifyArea::Apply(Entry& entry, const NotifyIconData& data) {
    if (data.Flags & NIF_MESSAGE) {
        entry.Notifies = true;
        entry.CallbackMessage = data.CallbackMessage;
    }
    if (data.Flags & NIF_ICON)
        entry.Icon->setIcon(data.Icon);
    // A longer tip is cut: of 70 characters the first 63 remain.
    if (data.Flags & NIF_TIP)
        entry.Icon->setToolTip(data.Tip.left(NotifyTipLength));
}

void QtNotifyArea::Activated(quintptr id, QSystemTrayIcon::ActivationReason reason) const {
    const auto found = FIcons.find(id);
    const std::optional<std::uint32_t> mouse = MouseMessage(reason);
    if (found == FIcons.end() || !mouse)
        return;
    const Entry& entry = found->second;
    // Posted, never called: the owner may delete the icon while it handles the notification.
    if (entry.Notifies && entry.Window)
        entry.Window->Post(entry.CallbackMessage, id, std::intptr_t(*mouse));
}

} // namespace ostrel
