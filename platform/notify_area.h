#pragma once

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace ostrel {

class MessageWindow;

// What ShellNotifyIcon does with the icon.
inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;

// Which parts of NotifyIconData a call sets.
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// The mouse messages an icon's callback carries in lParam.
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;

// The longest tip the notify area shows.
inline constexpr qsizetype NotifyTipLength = 63;

struct NotifyIconData {
    quintptr Id = 0;                 // tells one caller's icons apart
    MessageWindow* Window = nullptr; // receives the mouse notifications
    std::uint32_t Flags = 0;         // NIF_*: the fields below that count
    std::uint32_t CallbackMessage = 0;
    QIcon Icon;
    QString Tip; // at most NotifyTipLength characters
};

// The desktop's notify area (the tray). Mouse notifications arrive at the icon's window as
// (CallbackMessage, wParam = Id, lParam = WM_* mouse message).
class NotifyArea {
public:
    virtual ~NotifyArea() = default;
    // False when the icon was not added, changed or removed: an add for an Id already shown,
    // a change or removal of one not shown, or no notify area at all.
    virtual bool ShellNotifyIcon(std::uint32_t message, const NotifyIconData& data) = 0;
};

// The notify area through QSystemTrayIcon, one per Id. Each icon must be deleted before its
// window goes away. Main thread only.
class QtNotifyArea final : public NotifyArea {
public:
    using TrayCheck = std::function<bool()>;

    // `trayAvailable` says whether a tray host runs now; asked at every add.
    explicit QtNotifyArea(TrayCheck trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);
    ~QtNotifyArea() override;
    QtNotifyArea(const QtNotifyArea&) = delete;
    QtNotifyArea& operator=(const QtNotifyArea&) = delete;

    bool ShellNotifyIcon(std::uint32_t message, const NotifyIconData& data) override;

    // The icon shown for `id`, or null.
    QSystemTrayIcon* IconFor(quintptr id) const;

private:
    struct Entry {
        std::unique_ptr<QSystemTrayIcon> Icon;
        MessageWindow* Window = nullptr;
        bool Notifies = false; // NIF_MESSAGE was given
        std::uint32_t CallbackMessage = 0;
    };

    bool Add(const NotifyIconData& data);
    bool Modify(const NotifyIconData& data);
    bool Delete(quintptr id);
    static void Apply(Entry& entry, const NotifyIconData& data);
    void Activated(quintptr id, QSystemTrayIcon::ActivationReason reason) const;

    TrayCheck FTrayAvailable;
    std::map<quintptr, Entry> FIcons;
};

} // namespace ostrel
