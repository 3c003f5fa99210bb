#pragma once

#include <QFlags>
#include <QIcon>
#include <QString>

#include <cstdint>

namespace ostrel {

class MessageWindow;
class NotifyArea;

enum TShiftStateFlag : int { ssShift = 0x1, ssAlt = 0x2, ssCtrl = 0x4 };
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The modifier keys held now; mouse buttons never count.
TShiftState GetShiftState();

// The message the notify area sends mouse notifications of a tray icon with; the same
// number for the whole run.
std::uint32_t TrayNotifyMessage();

// One tray icon as the notify area takes it: the record and the calls that send it.
class TZorTrayIcon {
public:
    static constexpr std::uint32_t RecordSize = 88;

    explicit TZorTrayIcon(NotifyArea& area);
    TZorTrayIcon(const TZorTrayIcon&) = delete;
    TZorTrayIcon& operator=(const TZorTrayIcon&) = delete;

    void Create(quintptr ID, MessageWindow* Wnd);
    // The two stores only change the record; the next add or change sends it.
    void StoreIcon(const QIcon& Icon);
    void StoreTip(const QString& Tip);
    void ModifyIcon(const QIcon& Icon);
    void ModifyTip(const QString& Tip);
    void AddIcon(const QIcon& Icon, const QString& Tip);
    void DeleteIcon();
    // The notify area's answer; callers have nothing to do about a refusal.
    bool Notify(std::uint32_t Message);

    std::uint32_t cbSize = RecordSize;
    MessageWindow* hWnd = nullptr;
    quintptr uID = 0;
    std::uint32_t uFlags;
    std::uint32_t uCallbackMessage;
    QIcon hIcon;
    QString szTip;

private:
    NotifyArea& FArea;
};

} // namespace ostrel

Q_DECLARE_OPERATORS_FOR_FLAGS(ostrel::TShiftState)
