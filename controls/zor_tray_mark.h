#pragma once

#include <QIcon>

namespace ostrel {

// `icon` with a warning mark (a yellow triangle with "!") in its lower right corner, at every
// size a tray asks for.
QIcon WithWarningMark(const QIcon& icon);

} // namespace ostrel
