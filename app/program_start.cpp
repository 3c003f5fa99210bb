/*
 * Turns the command line into options and paths before the run has its application object. The
 * options are parsed silently first; when the outcome is not Run, a temporary application object
 * is made and they are parsed again, this time printing. The caller then gets either a complete
 * start or an exit status, and endStatus is written only in the second case.
 */
#include "program_start.h"

#include "app/program_translations.h"

#include <QFileInfo>

#include <cstdio>

namespace ostrel {

OptionsSpeaker::OptionsSpeaker(ProgramTranslations& translations, const QString& programName)
    : FName(programName.toLocal8Bit()) {
    // QCoreApplication keeps references to the count and the argument array, so both are members,
    // declared before FApplication and thus destroyed after it.
    FArguments[0] = FName.data();
    FApplication.emplace(FCount, FArguments);
    translations.Install();
}

std::optional<ProgramStart> ReadProgramStart(int argc, char** argv, const QString& programName,
                                             const QString& installedFolder,
                                             ProgramTranslations& translations, int& endStatus) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ProgramStart start;
    // The kernel's link leads to the real file however the program was started, while argv[0] may
    // be a bare name.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const PathEnvironment pathEnvironment = PathEnvironment::OfThisProcess(installedFolder);
    // The options are read before the application object of the kind they ask for exists; help,
    // version and errors are said with one of their own, which gives them their translations.
    const OptionsOutcome outcome = ParseOptions(arguments, start.Options, OptionsOutput::Silent);
    if (outcome != OptionsOutcome::Run) {
        // Lives to the end of this block, so its application object is gone before the caller can
        // make another.
        const OptionsSpeaker speaker(translations, programName);
        ParseOptions(arguments, start.Options, OptionsOutput::Printed);
        if (start.Options.HelpShown)
            std::printf("\n%s\n",
                        qPrintable(QCoreApplication::translate("Options", "Файл настроек: %1")
                                       .arg(ResolvePaths(start.Options, executable, pathEnvironment)
                                                .SettingsFile)));
        endStatus = outcome == OptionsOutcome::Done ? ExitStatus::Ok : ExitStatus::WrongOptions;
        return std::nullopt;
    }
    start.Paths = ResolvePaths(start.Options, executable, pathEnvironment);
    PreparePaths(start.Paths);
    return start;
}

} // namespace ostrel
