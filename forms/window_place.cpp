#include "window_place.h"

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

} // namespace ostrel
