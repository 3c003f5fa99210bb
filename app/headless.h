#pragma once

namespace ostrel {

struct ProgramOptions;
struct ProgramPaths;
class ProgramTranslations;

// Records without a window, a tray or a display; the status of the exit.
int RunHeadless(int argc, char** argv, const ProgramPaths& paths, const ProgramOptions& options,
                ProgramTranslations& translations);

} // namespace ostrel
