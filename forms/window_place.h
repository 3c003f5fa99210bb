#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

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

// The screens as `window` finds them, its own first.
QList<TScreenArea> ScreenAreas(const QWidget& window);

// A window manager puts its frame round the window only once it shows, so a place chosen
// before fits the window without its title bar. Once the frame is there, the top-level
// `window` is placed again, once, as WindowPlace places it with the frame's real size (call
// it right after the window was moved to its first place; moved since, the window is
// only brought inside where it is).
void FitOnceFramed(QWidget& window, std::optional<int> left, std::optional<int> top,
                   int clearBelow);

} // namespace ostrel
