#pragma once

#include <QFlags>
#include <QIcon>
#include <QString>

namespace ostrel {

class NotifyArea;

enum TShiftStateFlag : int { ssShift = 0x1, ssAlt = 0x2, ssCtrl = 0x4 };
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The modifier keys held now; mouse buttons never count.
TShiftState GetShiftState();

// One tray icon's picture and tip, kept while it is hidden and handed to the notify area
// part by part while it is shown.
class TZorTrayIcon {
public:
    explicit TZorTrayIcon(NotifyArea& area);
    TZorTrayIcon(const TZorTrayIcon&) = delete;
    TZorTrayIcon& operator=(const TZorTrayIcon&) = delete;

    // The two stores only keep the value; the next add or change hands it over.
    void StoreIcon(const QIcon& Icon);
    void StoreTip(const QString& Tip);
    void ModifyIcon(const QIcon& Icon);
    void ModifyTip(const QString& Tip);
    void AddIcon(const QIcon& Icon, const QString& Tip);
    void DeleteIcon();

    const QIcon& Icon() const { return FIcon; }
    const QString& Tip() const { return FTip; }

private:
    NotifyArea& FArea;
    QIcon FIcon;
    QString FTip;
};

} // namespace ostrel

Q_DECLARE_OPERATORS_FOR_FLAGS(ostrel::TShiftState)
