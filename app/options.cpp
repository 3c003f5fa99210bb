#include "options.h"

#include "forms/app_info.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace ostrel {

OptionsOutcome ParseOptions(const QStringList& arguments, ProgramOptions& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Records everything that arrives on a serial port into daily log files."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Use this settings file instead of the default one (named at the end); "
                       "the default log folder is then LogFiles/ beside it."),
        QStringLiteral("file"));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Record without a window: start at once, report on standard error, "
                       "stop on SIGTERM, SIGINT or SIGHUP."));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Record from a built-in demo device that plays call records, instead "
                       "of a real port (for this run only)."));
    parser.addOptions({help, version, config, headless, demo});

    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "Ostrel: %s\nTry 'ostrel --help'.\n", qPrintable(parser.errorText()));
        return OptionsOutcome::Wrong;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Ostrel: unexpected argument '%s'.\nTry 'ostrel --help'.\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return OptionsOutcome::Wrong;
    }
    if (parser.isSet(help)) {
        // Parsed before any application object exists, so the parser cannot name the program.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("ostrel"));
        text +=
            QStringLiteral("\nExit status:\n"
                           "  0  stopped with everything received in the log\n"
                           "  1  the recording could not start\n"
                           "  2  wrong options\n"
                           "  3  --headless: another copy is recording with this settings file\n"
                           "  4  received bytes could not be written to the log and were "
                           "lost\n");
        std::printf("%s", qPrintable(text));
        options.ConfigFile = parser.value(config);
        options.HelpShown = true;
        return OptionsOutcome::Done;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", AppName, AppVersion);
        return OptionsOutcome::Done;
    }
    options.ConfigFile = parser.value(config);
    options.Headless = parser.isSet(headless);
    options.Demo = parser.isSet(demo);
    return OptionsOutcome::Run;
}

QStringList StartArguments(const ProgramOptions& options) {
    if (options.ConfigFile.isEmpty())
        return {};
    return {QStringLiteral("--config"), QFileInfo(options.ConfigFile).absoluteFilePath()};
}

} // namespace ostrel
