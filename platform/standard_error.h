#pragma once

#include <QString>

namespace ostrel {

// One report of the program's on standard error, "Ostrel: <text>", flushed at once so that a
// journal has it even if the program ends next.
void ReportOnStandardError(const QString& text);

} // namespace ostrel
