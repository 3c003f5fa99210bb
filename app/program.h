#pragma once

#include <QString>

namespace ostrel {

// The program's life: one copy per user, the engine, the two windows, the loop, the end.
// `installedFolder` is where the install puts the executable.
int RunProgram(int argc, char** argv, const QString& installedFolder);

} // namespace ostrel
