#include "headless.h"

#include "app/headless_application.h"
#include "app/headless_outputs.h"
#include "app/options.h"
#include "app/program_paths.h"
#include "app/program_translations.h"
#include "app/recording.h"
#include "app/stop_requests.h"
#include "engine/day_figures.h"
#include "engine/log_backlog.h"
#include "errors/exception.h"
#include "ini/ini_file.h"
#include "platform/single_instance.h"
#include "platform/standard_error.h"
#include "settings/setting_keys.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace ostrel {

namespace {

struct HeadlessTexts {
    Q_DECLARE_TR_FUNCTIONS(Headless)
};

// One copy per settings file and user, so two copies with two files can record two ports.
QString InstanceName(const QString& settingsFile) {
    const QFileInfo file(settingsFile);
    const QString path = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    return QStringLiteral("ostrel-headless-") +
           QString::fromLatin1(
               QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// False when another copy records with this settings file, which is said.
bool SayGuard(const SingleInstance& guard, const ProgramPaths& paths) {
    if (guard.GetRole() == SingleInstance::Role::Second) {
        ReportOnStandardError(HeadlessTexts::tr("другая копия уже записывает с файлом настроек %1")
                                  .arg(paths.SettingsFile),
                              ReportPriority::Error);
        return false;
    }
    if (guard.GetRole() == SingleInstance::Role::Unguarded)
        ReportOnStandardError(guard.UnguardedText(), ReportPriority::Warning);
    return true;
}

// Read once: a change of the file takes effect at the next run. A file named with --config must
// be there, and one that is there must be readable: recording on guessed settings would put
// the lines where nobody looks. Nothing when it is refused, which is said.
std::optional<Settings> ReadSettings(const ProgramPaths& paths, const ProgramOptions& options) {
    std::vector<SettingMistake> mistakes;
    try {
        const TIniFileSnapshot ini(paths.SettingsFile, options.ConfigFile.isEmpty()
                                                           ? TMissingIniFile::Empty
                                                           : TMissingIniFile::Refused);
        Settings settings = LoadSettings(ini, paths.ProgramFolder, &mistakes);
        for (const SettingMistake& mistake : mistakes)
            ReportOnStandardError(SettingMistakeText(paths.SettingsFile, mistake),
                                  ReportPriority::Warning);
        const QString serviceLogs = ServiceLogFolder(qEnvironmentVariable("LOGS_DIRECTORY"));
        if (!serviceLogs.isEmpty() && !ini.ValueExists(QString::fromLatin1(LogKeys::Section),
                                                       QString::fromLatin1(LogKeys::Path)))
            settings.Log.Folder = serviceLogs;
        return settings;
    } catch (const EIniFileException& error) {
        ReportOnStandardError(error.Message(), ReportPriority::Error);
        return std::nullopt;
    }
}

// Without a window nobody would notice a demo that plays nowhere: false when it was asked
// for and is not there, which is said.
bool SayDemo(const Recording& recording, const ProgramOptions& options) {
    if (!options.Demo)
        return true;
    if (!recording.Demo()) {
        ReportOnStandardError(recording.DemoProblem(), ReportPriority::Error);
        return false;
    }
    ReportOnStandardError(
        HeadlessTexts::tr("демонстрационное устройство %1").arg(recording.Demo()->SlavePath()),
        ReportPriority::Info);
    return true;
}

// A device that is not there yet, or that another program holds, is waited for: the service
// is up and says so, rather than failing and being restarted over and over. False when the
// recording did not start, which is said.
bool Start(Recording& recording) {
    if (const std::optional<QString> error = recording.StartUnattended()) {
        ReportOnStandardError(*error, ReportPriority::Error);
        return false;
    }
    if (recording.Engine().State() != TRecordState::rsStarted) {
        ReportOnStandardError(HeadlessTexts::tr("запись не удалось начать"), ReportPriority::Error);
        return false;
    }
    return true;
}

// What came in this run, for the journal, and the status its loop's `status` makes.
int End(const Recording& recording, int status) {
    const TCEngine& engine = recording.Engine();
    ReportOnStandardError(
        HeadlessTexts::tr("Итоги: %1")
            .arg(DayFiguresText(engine.DayFigures()).replace(u'\n', QStringLiteral("; "))),
        ReportPriority::Info);
    if (status != 0)
        return status;
    const int end = recording.EndStatus();
    if (end == ExitStatus::BytesLost)
        ReportOnStandardError(HeadlessTexts::tr("в этом запуске потеряны данные: %1")
                                  .arg(LostBytesText(engine.LostBytes())),
                              ReportPriority::Error);
    return end;
}

} // namespace

int RunHeadless(int argc, char** argv, const ProgramPaths& paths, const ProgramOptions& options,
                ProgramTranslations& translations) {
    HeadlessApplication application(argc, argv);
    translations.Install();
    // Taken over before anything opens, so a stop during start-up is clean too.
    StopRequests stopRequests;
    const SingleInstance guard(PrivateRuntimeFolder(), InstanceName(paths.SettingsFile), {});
    if (!SayGuard(guard, paths))
        return ExitStatus::AlreadyRecording;

    std::optional<Settings> settings = ReadSettings(paths, options);
    if (!settings)
        return ExitStatus::StartFailed;
    Recording recording(std::move(*settings), options.Demo);
    if (!SayDemo(recording, options))
        return ExitStatus::StartFailed;
    HeadlessOutputs outputs(recording, paths, options);

    // As the window's close: the stop (log and port closed), then the day's copy. The stop
    // hands over what the reader had taken in, so that the copy holds those lines too.
    stopRequests.SetAction([&] {
        outputs.Stopping();
        recording.Stop();
        try {
            recording.Engine().SaveDoubleLog();
        } catch (const Exception& error) {
            ReportOnStandardError(error.Message(), ReportPriority::Error);
        }
        QCoreApplication::quit();
    });

    // A start that fails leaves metrics that say the recorder is not running.
    if (!Start(recording)) {
        outputs.Stopped();
        return ExitStatus::StartFailed;
    }
    outputs.Ready();
    const int status = application.exec();
    outputs.Stopped();
    if (recording.Demo())
        recording.Demo()->Stop();
    return End(recording, status);
}

} // namespace ostrel
