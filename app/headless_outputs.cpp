/*
 * Builds the chain of views that a recording without a window reports to and sets its outer end as
 * the engine's view. With a metrics file named, the engine calls FMetrics, which passes on to
 * FService, itself built on FView; otherwise it calls FService directly.
 */
#include "headless_outputs.h"

#include "app/options.h"
#include "app/program_paths.h"
#include "app/recording.h"
#include "platform/state_folder.h"

#include <QFileInfo>

namespace ostrel {

namespace {

// What the metrics read of the engine at each of their writes.
MetricsFigures FiguresOf(const TCEngine& engine, const TLostBytesState& kept) {
    MetricsFigures figures;
    const TDayFigures day = engine.DayFigures();
    figures.BytesToday = day.BytesToday;
    figures.LinesToday = day.LinesToday;
    // Without a valid time LastByteMs stays empty, which MetricsText writes as 0.
    if (day.LastData.isValid())
        figures.LastByteMs = day.LastData.toMSecsSinceEpoch();
    figures.LostBytes = engine.LostBytes();
    // Summed over the logs: 10 bytes kept for one and 5 for another give 15.
    for (const QString& log : kept.LogFiles())
        figures.LostBytesUnmarked += kept.Count(log);
    return figures;
}

} // namespace

HeadlessOutputs::HeadlessOutputs(Recording& recording, const ProgramPaths& paths,
                                 const ProgramOptions& options)
    : FView(recording.StartSettings().Log.DoubleLog,
            [&recording](const QByteArray& lines) { recording.Engine().MemoLinesLeft(lines); }),
      FService(FView, FNotifier, recording.Time()), FKept(recording.Files(), ProgramStateFolder()) {
    TCEngine& engine = recording.Engine();
    // The recorder's name in the metrics: the settings file's, as the service's instance is.
    if (!options.MetricsFile.isEmpty())
        FMetrics.emplace(FService, options.MetricsFile,
                         QFileInfo(paths.SettingsFile).completeBaseName(), recording.Time(),
                         [&engine, this] { return FiguresOf(engine, FKept); });
    // Comes after the emplace, so that FMetrics is already there to be chosen. The cast gives both
    // branches the common type EngineView*.
    engine.SetView(FMetrics ? static_cast<EngineView*>(&*FMetrics) : &FService);
    const QString portName = PortName(
        PortIndexOrDefault(SetupSetting::PortNumber, recording.StartSettings().Port.Number));
    // "Процесс запущен: /dev/ttyUSB0 → …/ATS_20261222.log": which line goes where.
    const auto where = [&recording, portName] {
        // Asked anew at each call, so the text names the device path and log file of that moment;
        // only the port name is fixed here.
        return recording.Devices().DevicePath(portName) + QStringLiteral(" → ") +
               recording.Engine().GetLogFileName();
    };
    FView.SetStartDetail(where);
    FService.SetWhere(where);
}

void HeadlessOutputs::Ready() {
    FService.Ready();
    if (FMetrics)
        FMetrics->Start();
}

void HeadlessOutputs::Stopped() {
    // Needs no earlier Ready, since the metrics' Stopped writes by itself.
    if (FMetrics)
        FMetrics->Stopped();
}

} // namespace ostrel
