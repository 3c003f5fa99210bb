#include "window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ostrel {

namespace {

qint64 Overlap(const QRect& one, const QRect& other) {
    const QRect common = one.intersected(other);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

int FitInside(int at, int length, int first, int areaLength) {
    // The start wins over the end: a title bar out of reach cannot be dragged back.
    return std::max(first, std::min(at, first + areaLength - length));
}

} // namespace

QPoint WindowPlace(std::optional<int> left, std::optional<int> top, QSize outer,
                   const QList<TScreenArea>& screens, int clearBelow) {
    if (screens.isEmpty())
        return {left.value_or(0), top.value_or(0)};
    const TScreenArea& first = screens.front();
    const int clear = first.Available == first.Whole ? clearBelow : 0;
    const QRect& home = first.Available;
    const QPoint at(left.value_or(home.x() + home.width() - outer.width()),
                    top.value_or(home.y() + home.height() - outer.height() - clear));

    const QRect frame(at, outer);
    QRect area = home;
    qint64 most = 0;
    for (const TScreenArea& screen : screens) {
        if (const qint64 overlap = Overlap(frame, screen.Available); overlap > most) {
            most = overlap;
            area = screen.Available;
        }
    }
    return {FitInside(at.x(), outer.width(), area.x(), area.width()),
            FitInside(at.y(), outer.height(), area.y(), area.height())};
}

QList<TScreenArea> ScreenAreas(const QWidget& window) {
    const QScreen* own = window.screen();
    QList<TScreenArea> screens{{own->geometry(), own->availableGeometry()}};
    for (const QScreen* other : QGuiApplication::screens()) {
        if (other != own)
            screens.append({other->geometry(), other->availableGeometry()});
    }
    return screens;
}

namespace {

class TFrameFit final : public QObject {
public:
    TFrameFit(QWidget& window, std::optional<int> left, std::optional<int> top, int clearBelow)
        : QObject(&window), FWindow(window), FPlaced(window.pos()), FLeft(left), FTop(top),
          FClearBelow(clearBelow) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched != &FWindow ||
            (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show))
            return false;
        const QRect frame = FWindow.frameGeometry();
        // Without a window manager (or before it has come) there is no frame to fit.
        if (!FWindow.isVisible() || frame.size() == FWindow.size())
            return false;
        FWindow.removeEventFilter(this);
        // Moved since it was placed (by the user, or by a window manager of its own mind):
        // where it is now is what is fitted.
        const bool moved = FWindow.pos() != FPlaced;
        const QPoint place =
            moved ? WindowPlace(frame.x(), frame.y(), frame.size(), ScreenAreas(FWindow), 0)
                  : WindowPlace(FLeft, FTop, frame.size(), ScreenAreas(FWindow), FClearBelow);
        if (place != frame.topLeft())
            FWindow.move(place);
        deleteLater();
        return false;
    }

private:
    QWidget& FWindow;
    QPoint FPlaced;
    std::optional<int> FLeft;
    std::optional<int> FTop;
    int FClearBelow;
};

} // namespace

void FitOnceFramed(QWidget& window, std::optional<int> left, std::optional<int> top,
                   int clearBelow) {
    // Owned by the window, gone once it has fitted.
    new TFrameFit(window, left, top, clearBelow);
}

} // namespace ostrel
