#pragma once

#include "app/options.h"
#include "app/program_paths.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace ostrel {

class ProgramTranslations;

// An application object only to say something before the run's own exists: it gives the texts
// their translations, and the help its program's name.
class OptionsSpeaker {
public:
    OptionsSpeaker(ProgramTranslations& translations, const QString& programName);

private:
    int FCount = 1;
    QByteArray FName;
    char* FArguments[2] = {nullptr, nullptr};
    std::optional<QCoreApplication> FApplication;
};

// What a run starts with: its options and its files.
struct ProgramStart {
    ProgramOptions Options;
    ProgramPaths Paths;
};

// Reads the options; help, version and wrong options are said here, and the status to end with
// is returned in place of a start. The folders a first start needs are made.
// `programName` is the one the help shows.
std::optional<ProgramStart> ReadProgramStart(int argc, char** argv, const QString& programName,
                                             const QString& installedFolder,
                                             ProgramTranslations& translations, int& endStatus);

} // namespace ostrel
