#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace ostrel {

// A screen as the desktop gives it: all of it, and the part its panels leave to windows.
struct TScreenArea {
    QRect Whole;
    QRect Available;
};

// Where the main window's frame of size `outer` goes. A missing coordinate takes the lower
// right corner of the first screen's available part; where the desktop reserves nothing
// there, `clearBelow` pixels stay free for a panel that does not say it is there. The place
// is then brought wholly inside the available part of the screen it overlaps most (the
// first screen when it overlaps none), its top left corner first when it is larger.
QPoint WindowPlace(std::optional<int> left, std::optional<int> top, QSize outer,
                   const QList<TScreenArea>& screens, int clearBelow);

} // namespace ostrel
