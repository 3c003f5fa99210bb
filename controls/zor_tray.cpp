/*
 * Drives a system tray icon: works out its picture and hint, and turns the tray's activations into
 * click, double-click and popup events. Picture changes go through UpdateIcon(), which asks
 * GetIconHandle() for the result and either alters the icon on show or stores it while hidden. A
 * single click is held back by a timer until a double click can no longer follow, with FDblClicked
 * carrying the outcome between the two. Event handlers may delete the component, so code running
 * after one checks that it is still alive.
 */
#include "zor_tray.h"

#include "controls/frame_pacer.h"
#include "controls/zor_tray_mark.h"
#include "desktop/notify_area.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

namespace ostrel {

namespace {

constexpr int DefaultAnimatedInterval = 100;

} // namespace

TZorTray::TZorTray(NotifyArea& area, QObject* parent)
    : QObject(parent), FTrayIcon(area), FDefaultIcon(QGuiApplication::windowIcon()),
      FClickTimer(std::make_unique<QTimer>()), FAnimateTimer(std::make_unique<QTimer>()) {
    // Queued: a handler may delete the component, or the icon, while the tray is still
    // inside its own emission.
    connect(&area, &NotifyArea::activated, this, &TZorTray::Activated, Qt::QueuedConnection);
    // The wait before a press counts as a single click is the platform's own double-click time.
    FClickTimer->setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(FClickTimer.get(), &QTimer::timeout, this, &TZorTray::ClickTimerTick);
    FAnimateTimer->setInterval(DefaultAnimatedInterval);
    connect(FAnimateTimer.get(), &QTimer::timeout, this, &TZorTray::AnimateTimerTick);
}

TZorTray::~TZorTray() {
    // The timers go first, so no tick can touch the icon after its removal.
    FClickTimer.reset();
    FAnimateTimer.reset();
    FTrayIcon.DeleteIcon();
}

int TZorTray::AnimatedInterval() const {
    return FAnimateTimer->interval();
}

void TZorTray::SetAnimatedInterval(int milliseconds) {
    FAnimateTimer->setInterval(milliseconds);
}

void TZorTray::SetHint(const QString& value) {
    if (value == FHint)
        return;
    FHint = value;
    // With a pacer the hint is read when the slot runs, not here, so several changes before that
    // pass on just the latest text.
    if (FFrames)
        FFrames->Request(FFrameSlot);
    else
        PassHintOn();
}

void TZorTray::SetFramePacer(TFramePacer& frames) {
    FFrames = &frames;
    FFrameSlot = frames.Register([this] { PassHintOn(); });
}

void TZorTray::PassHintOn() {
    if (FVisible)
        FTrayIcon.ModifyTip(FHint);
    else
        FTrayIcon.StoreTip(FHint);
}

void TZorTray::SetStaticIcon(const QIcon& value) {
    FStaticIcon = value;
    UpdateIcon();
}

void TZorTray::SetIconIndex(int value) {
    if (value == FIconIndex)
        return;
    FIconIndex = value;
    UpdateIcon();
}

void TZorTray::SetIconUsed(TOIconUsed value) {
    if (value == FIconUsed)
        return;
    FIconUsed = value;
    // FFrame is left alone, so an animation switched off and on again resumes at the frame where
    // it stopped.
    if (FIconUsed == TOIconUsed::iuAnimate)
        FAnimateTimer->start();
    else
        FAnimateTimer->stop();
    UpdateIcon();
}

void TZorTray::SetMarkIcon(const QIcon& value) {
    // QIcon has no equality operator. Copies of one icon share a cache key; the same picture
    // loaded twice does not, and counts as a change.
    if (value.cacheKey() == FMarkIcon.cacheKey())
        return;
    FMarkIcon = value;
    UpdateIcon();
}

void TZorTray::SetVisible(bool value) {
    if (value == FVisible)
        return;
    FVisible = value;
    if (FVisible)
        ShowIcon();
    else
        HideIcon();
}

void TZorTray::SetWarningMark(bool value) {
    if (value == FWarningMark)
        return;
    FWarningMark = value;
    UpdateIcon();
}

// A null icon, as when the list for the chosen mode is not set, makes GetIconHandle() fall back to
// the default icon.
QIcon TZorTray::PictureInUse() const {
    switch (FIconUsed) {
    case TOIconUsed::iuStatic:
        return FStaticIcon;
    case TOIconUsed::iuState:
        return FStateIcons ? FStateIcons->Icon(FIconIndex) : QIcon();
    case TOIconUsed::iuAnimate:
        return FAnimatedIcons ? FAnimatedIcons->Icon(FFrame) : QIcon();
    }
    return {};
}

QIcon TZorTray::GetIconHandle() const {
    // A problem's mark stands in for the picture; the silent line's warning goes over either.
    QIcon icon = FMarkIcon.isNull() ? PictureInUse() : FMarkIcon;
    if (icon.isNull())
        icon = FDefaultIcon;
    if (!FWarningMark)
        return icon;
    // The marked picture is kept for one source icon, so repeated calls with the same icon don't
    // draw it again.
    if (FMarked.isNull() || icon.cacheKey() != FMarkedSource.cacheKey()) {
        FMarkedSource = icon;
        FMarked = WithWarningMark(icon);
    }
    return FMarked;
}

void TZorTray::ShowIcon() {
    FTrayIcon.AddIcon(GetIconHandle(), FHint);
}

void TZorTray::HideIcon() {
    FTrayIcon.DeleteIcon();
}

void TZorTray::UpdateIcon() {
    if (FVisible)
        FTrayIcon.ModifyIcon(GetIconHandle());
    else
        FTrayIcon.StoreIcon(GetIconHandle());
}

// Ends the wait a first press began. With an interval of 400 ms, a press at 0 and a double click
// at 200 set the flag, and the tick at 400 clears it without raising a click; with no double
// click, the click is raised at 400.
void TZorTray::ClickTimerTick() {
    FClickTimer->stop();
    const bool wasDouble = FDblClicked;
    FDblClicked = false;
    if (!wasDouble)
        DoClick();
}

void TZorTray::AnimateTimerTick() {
    if (!FAnimatedIcons)
        return;
    const int count = FAnimatedIcons->Count();
    // Three frames run 0, 1, 2, 0. An empty list, or one that has become shorter than FFrame,
    // gives 0.
    FFrame = FFrame < count - 1 ? FFrame + 1 : 0;
    UpdateIcon();
}

// The original also brought its window to the foreground before the menu and posted itself a
// message after it, for the old shell's menu quirks; Qt's menus need neither.
void TZorTray::Activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // A second press within the double-click time keeps the first one's deadline.
        if (!FClickTimer->isActive())
            FClickTimer->start();
        break;
    case QSystemTrayIcon::DoubleClick:
        // Set before the handler runs: the handler may delete the component, and a tick during it
        // must already see the double click.
        FDblClicked = true;
        DoDblClick();
        break;
    case QSystemTrayIcon::Context:
        DoPopup();
        break;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void TZorTray::DoClick() {
    Raise(FOnClick, TMouseButton::mbLeft, QCursor::pos());
}

void TZorTray::DoDblClick() {
    const QPointer<TZorTray> alive(this);
    Raise(FOnDblClick, TMouseButton::mbLeft, QCursor::pos());
    // The handler may have deleted the component or the menu.
    if (!alive || !FPopupMenu || !FPopupMenu->AutoPopup())
        return;
    // A disabled default item is not run, and a menu need not have one.
    if (QAction* item = FPopupMenu->defaultAction(); item && item->isEnabled())
        item->trigger();
}

void TZorTray::DoPopup() {
    // Taken before exec(), which returns only when the menu closes; by then the pointer has
    // usually moved, and the event reports where the menu was opened.
    const QPoint at = QCursor::pos();
    if (FPopupMenu && FPopupMenu->AutoPopup()) {
        const QPointer<TZorTray> alive(this);
        FPopupMenu->exec(at);
        // An item may have deleted the component.
        if (!alive)
            return;
    }
    // Raised after the menu has closed, and also when there is no menu or AutoPopup is off, so the
    // owner can show its own.
    Raise(FOnPopup, TMouseButton::mbRight, at);
}

void TZorTray::Raise(const TMouseEvent& event, TMouseButton button, QPoint at) {
    if (event)
        event(this, button, GetShiftState(), at.x(), at.y());
}

} // namespace ostrel
