/*
 * Reads the command line into ProgramOptions and tells the caller whether to run, to end after
 * help or version, or to end on an error. The checks run in a fixed order, and the first that
 * applies decides: syntax, stray arguments, help, version. The output argument governs only the
 * printing, not the outcome. StartArguments goes the other way and makes arguments from options.
 */
#include "options.h"

#include "about/app_info.h"
#include "platform/standard_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace ostrel {

namespace {

// Texts are looked up at each tr call, so a translation must be installed before parsing for it to
// show.
struct OptionTexts {
    Q_DECLARE_TR_FUNCTIONS(Options)
};

} // namespace

// On Wrong, and on Done for the version, options is left untouched.
OptionsOutcome ParseOptions(const QStringList& arguments, ProgramOptions& options,
                            OptionsOutput output) {
    QCommandLineParser parser;
    parser.setApplicationDescription(OptionTexts::tr(
        "Записывает всё, что приходит на последовательный порт, в log-файлы по дням."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  OptionTexts::tr("Показать эту справку."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     OptionTexts::tr("Показать версию."));
    // The last argument names a value, which makes the option require one: a bare --config at the
    // end of the line fails in parse.
    const QCommandLineOption config(
        QStringLiteral("config"),
        OptionTexts::tr("Взять настройки из этого файла вместо файла по умолчанию (он назван в "
                        "конце); log-файлы по умолчанию тогда пишутся в LogFiles/ рядом с ним."),
        OptionTexts::tr("файл"));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        OptionTexts::tr("Записывать без окна: начать сразу, сообщать о ходе записи в "
                        "стандартный поток ошибок, остановиться по SIGTERM, SIGINT или SIGHUP."));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        OptionTexts::tr("Записывать со встроенного демонстрационного устройства, которое "
                        "передаёт записи о звонках, вместо настоящего порта (только в этом "
                        "запуске)."));
    const QCommandLineOption metrics(
        QStringLiteral("metrics"),
        OptionTexts::tr("--headless: писать состояние записи в этот файл в текстовом формате "
                        "Prometheus (для textfile collector у prometheus-node-exporter), не "
                        "реже раза в 15 секунд и при каждой перемене."),
        OptionTexts::tr("файл"));
    parser.addOptions({help, version, config, headless, demo, metrics});
    const bool printed = output == OptionsOutput::Printed;
    // The name it was started by: ostrel or ostrel-headless.
    const QString programName = arguments.isEmpty() ? QStringLiteral("ostrel")
                                                    : QFileInfo(arguments.constFirst()).fileName();
    // Shared by both error branches; started as /usr/bin/ostrel-headless, it names
    // ostrel-headless.
    const QString tryHelp = OptionTexts::tr("Справка: «%1 --help».").arg(programName);

    // Unlike process, parse neither prints nor exits, so both stay under this function's and the
    // caller's control.
    if (!parser.parse(arguments)) {
        if (printed)
            ReportOnStandardError(parser.errorText() + u'\n' + tryHelp, ReportPriority::Error);
        return OptionsOutcome::Wrong;
    }
    if (!parser.positionalArguments().isEmpty()) {
        if (printed)
            ReportOnStandardError(OptionTexts::tr("лишний аргумент «%1».")
                                          .arg(parser.positionalArguments().constFirst()) +
                                      u'\n' + tryHelp,
                                  ReportPriority::Error);
        return OptionsOutcome::Wrong;
    }
    // Tested before the version, so -h -v shows the help.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // These codes are plain text and must be kept in step with ExitStatus by hand.
        text +=
            OptionTexts::tr("\nКоды завершения:\n"
                            "  0  остановлена, всё принятое записано в log-файл\n"
                            "  1  запись не удалось начать\n"
                            "  2  неверные параметры\n"
                            "  3  --headless: другая копия уже записывает с этим файлом настроек\n"
                            "  4  принятые байты не удалось записать в log-файл, они потеряны\n");
        if (printed)
            std::printf("%s", qPrintable(text));
        options.ConfigFile = parser.value(config);
        // Help and version both end as Done; this flag lets the caller tell them apart.
        options.HelpShown = true;
        return OptionsOutcome::Done;
    }
    if (parser.isSet(version)) {
        if (printed)
            std::printf("%s %s\n", AppName, AppVersion);
        return OptionsOutcome::Done;
    }
    // An option not given yields an empty string, and one given twice yields its last value.
    options.ConfigFile = parser.value(config);
    // Assigned either way, so a value set before parsing is lost; ostrel-headless therefore sets
    // Headless afterwards.
    options.Headless = parser.isSet(headless);
    options.Demo = parser.isSet(demo);
    options.MetricsFile = parser.value(metrics);
    return OptionsOutcome::Run;
}

// Carries over the settings file alone; Headless, Demo and MetricsFile are left out.
QStringList StartArguments(const ProgramOptions& options) {
    if (options.ConfigFile.isEmpty())
        return {};
    // Made absolute so that it holds from another working folder: a.ini given in /home/u becomes
    // /home/u/a.ini.
    return {QStringLiteral("--config"), QFileInfo(options.ConfigFile).absoluteFilePath()};
}

} // namespace ostrel
