#pragma once

#include <QFont>

namespace ostrel {

// The main window's memo font, also for benchmarks that measure the memo as the window has it.
QFont MemoFont();

} // namespace ostrel
