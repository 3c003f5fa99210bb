#include "headless.h"

#include "app/headless_application.h"
#include "app/headless_metrics.h"
#include "app/options.h"
#include "app/program_paths.h"
#include "app/program_translations.h"
#include "app/recording_environment.h"
#include "app/service_status.h"
#include "demo/demo_port.h"
#include "desktop/service_notifier.h"
#include "engine/copy_lines.h"
#include "engine/engine.h"
#include "engine/log_backlog.h"
#include "engine/lost_bytes_state.h"
#include "engine/signal_texts.h"
#include "engine/state_texts.h"
#include "errors/exception.h"
#include "ini/ini_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "platform/standard_error.h"
#include "platform/state_folder.h"
#include "platform/termination_signals.h"
#include "ports/serial_device.h"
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

void Report(const QString& text, ReportPriority priority) {
    ReportOnStandardError(text, priority);
}

// The engine's view without a window: each change of the status is one line on standard
// error, and the received lines are kept as the memo would keep them, for the day's copy.
class HeadlessView final : public EngineView {
public:
    // The copy option is read once, as the port settings are: without it, keeping lines in
    // memory would serve nothing. `linesLeft` takes the lines beyond the memo's bound.
    HeadlessView(bool doubleLog, TCopyLines::LinesLeft linesLeft)
        : FMemo(doubleLog, std::move(linesLeft)) {}

    // What the start's line adds after the state: the device and the log file.
    void SetStartDetail(std::function<QString()> detail) { FStartDetail = std::move(detail); }

    void ShowDeviceAwaited(PortAbsence absence, const QString& device) override {
        FDeviceAwaited = DeviceAwaitedText(absence, device);
    }
    void ShowRecordState(TRecordState state, bool portLost) override {
        const QString text = !FDeviceAwaited.isEmpty() ? FDeviceAwaited
                             : portLost                ? PortLostText()
                                                       : StateText(state);
        if (text != FShown) {
            const bool started = state == TRecordState::rsStarted && !portLost &&
                                 FDeviceAwaited.isEmpty() && FStartDetail;
            // A lost port and a device awaited want looking at; the states are news.
            const bool trouble = portLost || !FDeviceAwaited.isEmpty();
            Report(started ? text + QStringLiteral(": ") + FStartDetail() : text,
                   trouble ? ReportPriority::Warning : ReportPriority::Info);
        }
        FShown = text;
    }
    void ShowLogFileName(const QString&) override {}
    void AddMemoLine(const QByteArray& line) override { FMemo.Add(line); }
    void ContinueMemoLine(const QByteArray& rest) override { FMemo.Continue(rest); }
    QByteArray MemoText() const override { return FMemo.Text(); }
    void ClearMemo() override { FMemo.Clear(); }
    // Each failing line brings the message again; standard error gets it once.
    void ShowLogWriteFailure(const QString& message) override {
        if (!message.isEmpty() && message != FFailure)
            Report(message, ReportPriority::Error);
        else if (message.isEmpty() && !FFailure.isEmpty())
            Report(HeadlessTexts::tr("Запись log-файла возобновлена"), ReportPriority::Info);
        FFailure = message;
    }
    // Each dropped line brings a new count; standard error gets it each time it has doubled,
    // and the last one once the log takes writes again.
    void ShowDroppedBytes(std::int64_t count) override {
        if (count == 0) {
            if (FDropped > 0)
                Report(HeadlessTexts::tr("%1 (отмечено в log-файле)").arg(LostBytesText(FDropped)),
                       ReportPriority::Error);
            FDroppedShown = 0;
        } else if (count >= 2 * FDroppedShown) {
            Report(LostBytesText(count), ReportPriority::Error);
            FDroppedShown = count;
        }
        FDropped = count;
    }
    void ReportError(const QString& text) override { Report(text, ReportPriority::Error); }
    // The log was removed and is made again: the lines since the last look went with it.
    void ShowLogNotice(const QString& text) override { Report(text, ReportPriority::Warning); }
    void ShowLineSilentSince(const std::optional<QDateTime>& since) override {
        if (since)
            Report(SilenceText(*since), ReportPriority::Warning);
    }
    void ShowDataBack(const QDateTime& since, const QDateTime& until) override {
        Report(DataBackText(since, until), ReportPriority::Info);
    }
    void ShowAlarmCommandFailure(const QString& message) override {
        Report(message, ReportPriority::Warning);
    }

private:
    std::function<QString()> FStartDetail;
    QString FDeviceAwaited;
    QString FShown;
    TCopyLines FMemo;
    QString FFailure;
    std::int64_t FDropped = 0;
    std::int64_t FDroppedShown = 0;
};

// One copy per settings file and user, so two copies with two files can record two ports.
QString InstanceName(const QString& settingsFile) {
    const QFileInfo file(settingsFile);
    const QString path = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    return QStringLiteral("ostrel-headless-") +
           QString::fromLatin1(
               QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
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
            Report(SettingMistakeText(paths.SettingsFile, mistake), ReportPriority::Warning);
        const QString serviceLogs = ServiceLogFolder(qEnvironmentVariable("LOGS_DIRECTORY"));
        if (!serviceLogs.isEmpty() && !ini.ValueExists(QString::fromLatin1(LogKeys::Section),
                                                       QString::fromLatin1(LogKeys::Path)))
            settings.Log.Folder = serviceLogs;
        return settings;
    } catch (const EIniFileException& error) {
        Report(error.Message(), ReportPriority::Error);
        return std::nullopt;
    }
}

// What the metrics read of the engine at each of their writes.
MetricsFigures FiguresOf(const TCEngine& engine, const TLostBytesState& kept) {
    MetricsFigures figures;
    const TDayFigures day = engine.DayFigures();
    figures.BytesToday = day.BytesToday;
    figures.LinesToday = day.LinesToday;
    if (day.LastData.isValid())
        figures.LastByteMs = day.LastData.toMSecsSinceEpoch();
    figures.LostBytes = engine.LostBytes();
    for (const QString& log : kept.LogFiles())
        figures.LostBytesUnmarked += kept.Count(log);
    return figures;
}

} // namespace

int RunHeadless(int argc, char** argv, const ProgramPaths& paths, const ProgramOptions& options,
                ProgramTranslations& translations) {
    HeadlessApplication application(argc, argv);
    translations.Install();

    // Taken over before anything opens, so a stop during start-up is clean too.
    std::function<void()> onTerminate;
    TerminationSignals signalsHandler([&onTerminate](int) {
        if (onTerminate)
            onTerminate();
    });

    SingleInstance guard(PrivateRuntimeFolder(), InstanceName(paths.SettingsFile), {});
    if (guard.GetRole() == SingleInstance::Role::Second) {
        Report(HeadlessTexts::tr("другая копия уже записывает с файлом настроек %1")
                   .arg(paths.SettingsFile),
               ReportPriority::Error);
        return ExitStatus::AlreadyRecording;
    }
    if (guard.GetRole() == SingleInstance::Role::Unguarded)
        Report(guard.UnguardedText(), ReportPriority::Warning);

    const std::optional<Settings> loaded = ReadSettings(paths, options);
    if (!loaded)
        return ExitStatus::StartFailed;
    const Settings& settings = *loaded;
    LinuxSerialDevices devices(settings.Devices);
    std::unique_ptr<DemoPort> demo;
    if (options.Demo) {
        QString error;
        demo = DemoPort::Open(&error);
        if (!demo) {
            Report(error, ReportPriority::Error);
            return ExitStatus::StartFailed;
        }
        devices.SetEveryPort(demo->SlavePath());
        demo->Play({});
        Report(HeadlessTexts::tr("демонстрационное устройство %1").arg(demo->SlavePath()),
               ReportPriority::Info);
    }

    SystemClock clock;
    PosixFileSystem files;
    TCEngine engine(RecordingEnvironment(settings, devices, clock, files));
    HeadlessView view(settings.Log.DoubleLog,
                      [&engine](const QByteArray& lines) { engine.MemoLinesLeft(lines); });
    const ServiceNotifier notifier;
    ServiceStatusView service(view, notifier, clock);
    const TLostBytesState kept(files, ProgramStateFolder());
    // The recorder's name in the metrics: the settings file's, as the service's instance is.
    std::optional<HeadlessMetrics> metrics;
    if (!options.MetricsFile.isEmpty())
        metrics.emplace(service, options.MetricsFile,
                        QFileInfo(paths.SettingsFile).completeBaseName(), clock,
                        [&engine, &kept] { return FiguresOf(engine, kept); });
    engine.SetView(metrics ? static_cast<EngineView*>(&*metrics) : &service);
    // A start that fails leaves metrics that say the recorder is not running.
    const auto stopMetrics = [&metrics] {
        if (metrics)
            metrics->Stopped();
    };
    engine.SetPortSettings(settings.Port);
    const QString portName =
        PortName(PortIndexOrDefault(SetupSetting::PortNumber, settings.Port.Number));
    // "Процесс запущен: /dev/ttyUSB0 → …/ATS_20261222.log": which line goes where.
    const auto where = [&devices, &engine, portName] {
        return devices.DevicePath(portName) + QStringLiteral(" → ") + engine.GetLogFileName();
    };
    view.SetStartDetail(where);
    service.SetWhere(where);

    // As the window's close: the day's copy, then the stop (log and port closed).
    onTerminate = [&] {
        service.Stopping();
        // The stop hands over what the reader had taken in; the copy is written after it, so
        // that it holds those lines too.
        engine.ChangeState(TRecordCommand::rcStop);
        try {
            engine.SaveDoubleLog();
        } catch (const Exception& error) {
            Report(error.Message(), ReportPriority::Error);
        }
        engine.FreeComm();
        QCoreApplication::quit();
    };

    // A device that is not there yet, or that another program holds, is waited for: the
    // service is up and says so, rather than failing and being restarted over and over.
    try {
        engine.ChangeState(TRecordCommand::rcStart, TStartOrigin::Unattended);
    } catch (const Exception& error) {
        Report(error.Message(), ReportPriority::Error);
        stopMetrics();
        return ExitStatus::StartFailed;
    }
    if (engine.State() != TRecordState::rsStarted) {
        Report(HeadlessTexts::tr("запись не удалось начать"), ReportPriority::Error);
        stopMetrics();
        return ExitStatus::StartFailed;
    }
    service.Ready();
    if (metrics)
        metrics->Start();
    const int status = application.exec();
    stopMetrics();
    if (demo)
        demo->Stop();
    // What came in this run, for the journal.
    Report(HeadlessTexts::tr("Итоги: %1")
               .arg(DayFiguresText(engine.DayFigures()).replace(u'\n', QStringLiteral("; "))),
           ReportPriority::Info);
    if (status != 0)
        return status;
    // Lines that never reached the log make the run a failure, also when it stopped cleanly.
    if (engine.LostBytes() > 0) {
        Report(HeadlessTexts::tr("в этом запуске потеряны данные: %1")
                   .arg(LostBytesText(engine.LostBytes())),
               ReportPriority::Error);
        return ExitStatus::BytesLost;
    }
    return ExitStatus::Ok;
}

} // namespace ostrel
