#pragma once

#include "controls/image_list.h"
#include "controls/popup_menu.h"
#include "controls/zor_tray_icon.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QTimer;

namespace ostrel {

class NotifyArea;

class TFramePacer;

enum class TOIconUsed { iuStatic = 0, iuState = 1, iuAnimate = 2 };

using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// The program's icon in the tray: a fixed picture, one of a list of states or an animation,
// a tip, mouse events and a context menu. Main thread only. There is no mouse-move event: the
// tray reports no movement over an icon.
class TZorTray : public QObject {
    Q_OBJECT

public:
    // `area` must outlive the component and serve no other. Adds no icon: that waits for
    // SetVisible(true).
    explicit TZorTray(NotifyArea& area, QObject* parent = nullptr);
    // Removes the icon, shown or not.
    ~TZorTray() override;

    int AnimatedInterval() const;
    void SetAnimatedInterval(int milliseconds);
    const QString& Hint() const { return FHint; }
    // The hint at once; handed to the tray at the next frame of `frames` once given one, so
    // that a hint changing with every received line costs the tray host one change a frame.
    void SetHint(const QString& value);
    void SetFramePacer(TFramePacer& frames);
    void SetStaticIcon(const QIcon& value);
    // The lists and the menu are not owned; one that is destroyed is forgotten.
    TImageList* StateIcons() const { return FStateIcons; }
    void SetStateIcons(TImageList* value) { FStateIcons = value; }
    TImageList* AnimatedIcons() const { return FAnimatedIcons; }
    void SetAnimatedIcons(TImageList* value) { FAnimatedIcons = value; }
    int IconIndex() const { return FIconIndex; }
    void SetIconIndex(int value);
    TOIconUsed IconUsed() const { return FIconUsed; }
    void SetIconUsed(TOIconUsed value);
    // A problem the user must see: while not null, shown in place of the chosen picture,
    // whichever is used; the warning mark still goes over it.
    void SetMarkIcon(const QIcon& value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // A warning mark over whatever picture the icon shows (a line gone silent).
    bool WarningMark() const { return FWarningMark; }
    void SetWarningMark(bool value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value) { FPopupMenu = value; }

    void SetOnClick(TMouseEvent handler) { FOnClick = std::move(handler); }
    void SetOnDblClick(TMouseEvent handler) { FOnDblClick = std::move(handler); }
    void SetOnPopup(TMouseEvent handler) { FOnPopup = std::move(handler); }

    // The picture the icon shows now: the application's icon where the chosen one is missing.
    QIcon GetIconHandle() const;

protected:
    virtual void ShowIcon();
    virtual void HideIcon();
    virtual void UpdateIcon();

    // Reachable from subclasses so that tests drive the timers without waiting for them.
    void ClickTimerTick();
    void AnimateTimerTick();
    QTimer& ClickTimer() const { return *FClickTimer; }
    QTimer& AnimateTimer() const { return *FAnimateTimer; }

private:
    // The chosen picture, without marks; null where it is missing.
    QIcon PictureInUse() const;
    void PassHintOn();
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void DoClick();
    void DoDblClick();
    void DoPopup();
    void Raise(const TMouseEvent& event, TMouseButton button, QPoint at);

    TZorTrayIcon FTrayIcon;
    QIcon FDefaultIcon;
    bool FDblClicked = false;
    QString FHint;
    TFramePacer* FFrames = nullptr;
    int FFrameSlot = -1;
    TOIconUsed FIconUsed = TOIconUsed::iuStatic;
    int FIconIndex = 0;
    int FFrame = 0;
    QIcon FStaticIcon;
    QIcon FMarkIcon;
    QPointer<TImageList> FStateIcons;
    QPointer<TImageList> FAnimatedIcons;
    bool FVisible = false;
    bool FWarningMark = false;
    // The last picture marked, and the mark made of it: animation frames come again and again.
    mutable QIcon FMarkedSource;
    mutable QIcon FMarked;
    QPointer<TPopupMenu> FPopupMenu;
    std::unique_ptr<QTimer> FClickTimer;
    std::unique_ptr<QTimer> FAnimateTimer;
    TMouseEvent FOnClick;
    TMouseEvent FOnDblClick;
    TMouseEvent FOnPopup;
};

} // namespace ostrel
