#pragma once

namespace ostrel {

struct ProgramOptions;
struct ProgramPaths;

// Records without a window, a tray or a display; the status of the exit.
int RunHeadless(int argc, char** argv, const ProgramPaths& paths, const ProgramOptions& options);

} // namespace ostrel
