#pragma once

namespace ostrel {

// The program's life: one copy per user, the engine, the two windows, the loop, the end.
int RunProgram(int argc, char** argv);

} // namespace ostrel
