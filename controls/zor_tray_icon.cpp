#include "zor_tray_icon.h"

#include "platform/notify_area.h"
#include "platform/registered_message.h"

#include <QGuiApplication>

namespace ostrel {

TShiftState GetShiftState() {
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    TShiftState shift;
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

std::uint32_t TrayNotifyMessage() {
    static const std::uint32_t message =
        RegisterWindowMessage(QStringLiteral("MirvTrayNotifyIconMessage"));
    return message;
}

TZorTrayIcon::TZorTrayIcon(NotifyArea& area)
    : uFlags(NIF_MESSAGE), uCallbackMessage(TrayNotifyMessage()), FArea(area) {}

void TZorTrayIcon::Create(quintptr ID, MessageWindow* Wnd) {
    uID = ID;
    hWnd = Wnd;
}

void TZorTrayIcon::StoreIcon(const QIcon& Icon) {
    hIcon = Icon;
}

void TZorTrayIcon::StoreTip(const QString& Tip) {
    szTip = Tip.left(NotifyTipLength);
}

void TZorTrayIcon::ModifyIcon(const QIcon& Icon) {
    StoreIcon(Icon);
    uFlags = NIF_ICON;
    Notify(NIM_MODIFY);
}

void TZorTrayIcon::ModifyTip(const QString& Tip) {
    StoreTip(Tip);
    uFlags = NIF_TIP;
    Notify(NIM_MODIFY);
}

void TZorTrayIcon::AddIcon(const QIcon& Icon, const QString& Tip) {
    StoreIcon(Icon);
    StoreTip(Tip);
    uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    Notify(NIM_ADD);
}

void TZorTrayIcon::DeleteIcon() {
    uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    Notify(NIM_DELETE);
}

bool TZorTrayIcon::Notify(std::uint32_t Message) {
    NotifyIconData data;
    data.Id = uID;
    data.Window = hWnd;
    data.Flags = uFlags;
    data.CallbackMessage = uCallbackMessage;
    data.Icon = hIcon;
    data.Tip = szTip;
    return FArea.ShellNotifyIcon(Message, data);
}

} // namespace ostrel
