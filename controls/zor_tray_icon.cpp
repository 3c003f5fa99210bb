/*
 * Keeps one tray icon's picture and tip and passes them to the notify area. Storing changes only
 * the kept copy, modifying also hands that one part over, and adding hands over both before
 * showing.
 */
#include "zor_tray_icon.h"

#include "desktop/notify_area.h"

#include <QGuiApplication>

namespace ostrel {

TShiftState GetShiftState() {
    // Asks the window system for the keys held right now, so the answer does not depend on a key
    // event having reached this program.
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

TZorTrayIcon::TZorTrayIcon(NotifyArea& area) : FArea(area) {}

void TZorTrayIcon::StoreIcon(const QIcon& Icon) {
    FIcon = Icon;
}

void TZorTrayIcon::StoreTip(const QString& Tip) {
    // Whole: the reason of a failure comes after the file name.
    FTip = Tip;
}

void TZorTrayIcon::ModifyIcon(const QIcon& Icon) {
    StoreIcon(Icon);
    FArea.SetIcon(FIcon);
}

void TZorTrayIcon::ModifyTip(const QString& Tip) {
    StoreTip(Tip);
    FArea.SetToolTip(FTip);
}

void TZorTrayIcon::AddIcon(const QIcon& Icon, const QString& Tip) {
    StoreIcon(Icon);
    StoreTip(Tip);
    FArea.SetIcon(FIcon);
    FArea.SetToolTip(FTip);
    // Last, so that the picture and tip are set before the area appears.
    FArea.Show();
}

void TZorTrayIcon::DeleteIcon() {
    FArea.Hide();
}

} // namespace ostrel
