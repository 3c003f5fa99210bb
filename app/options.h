#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

struct ProgramOptions {
    QString ConfigFile; // empty: ostrel.ini beside the program
    bool Headless = false;
    bool Demo = false;
    QString MetricsFile;    // headless: where its state goes for Prometheus; empty: nowhere
    bool HelpShown = false; // the help was printed (the caller adds the settings file in use)
};

// How the program ends, as --help lists them.
namespace ExitStatus {
inline constexpr int Ok = 0;
inline constexpr int StartFailed = 1;
inline constexpr int WrongOptions = 2;
inline constexpr int AlreadyRecording = 3;
// Received bytes that never reached the log: dropped while it refused writes, or left
// unwritten at the stop.
inline constexpr int BytesLost = 4;
} // namespace ExitStatus

enum class OptionsOutcome {
    Run,   // go on with the options
    Done,  // help or version printed: end with status 0
    Wrong, // the message says what is wrong: end with status 2
};

enum class OptionsOutput {
    Silent,  // only the outcome
    Printed, // help, version and errors printed, in the application's language
};

// `arguments` as the program got them, its own name first. The texts come from the installed
// translations, so the caller prints them with an application object in place.
OptionsOutcome ParseOptions(const QStringList& arguments, ProgramOptions& options,
                            OptionsOutput output = OptionsOutput::Printed);

// The options that start another copy on the same settings (--config with the file's full
// path), wherever it is started from. Demo and headless are not passed on.
QStringList StartArguments(const ProgramOptions& options);

} // namespace ostrel
