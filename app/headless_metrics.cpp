/*
 * Passes the engine's view calls to an inner view and mirrors the state they carry into a metrics
 * file. Changes gather in FMetrics and go out through a zero-delay timer, while an interval timer
 * refreshes the figures and the heartbeat. View calls before Start only update FMetrics. Stopped
 * halts both timers and writes a last time, even if Start was never called.
 */
#include "headless_metrics.h"

#include "platform/clock.h"
#include "platform/published_file.h"
#include "platform/standard_error.h"

#include <QCoreApplication>

namespace ostrel {

namespace {

struct MetricsTexts {
    Q_DECLARE_TR_FUNCTIONS(HeadlessMetrics)
};

// Read by the node exporter, which runs as a user of its own.
constexpr unsigned MetricsFileMode = 0644;

} // namespace

// The inner view and the clock are held by reference and must outlive this object.
HeadlessMetrics::HeadlessMetrics(EngineView& inner, QString file, QString recorder,
                                 const Clock& clock, std::function<MetricsFigures()> figures)
    : FInner(inner), FFile(std::move(file)), FRecorder(std::move(recorder)), FClock(clock),
      FFigures(std::move(figures)) {
    FMetrics.StartMs = FClock.NowMs();
    FInterval.setInterval(WriteInterval);
    QObject::connect(&FInterval, &QTimer::timeout, [this] { Write(); });
    FSoon.setSingleShot(true);
    // Zero fires once control is back in the event loop.
    FSoon.setInterval(0);
    QObject::connect(&FSoon, &QTimer::timeout, [this] { Write(); });
}

void HeadlessMetrics::Start() {
    FStarted = true;
    Write();
    FInterval.start();
}

void HeadlessMetrics::Stopped() {
    FInterval.stop();
    // A write still pending would only repeat the last one below.
    FSoon.stop();
    FMetrics.Running = false;
    FMetrics.Recording = false;
    FMetrics.PortOpen = false;
    FMetrics.LineSilent = false;
    Write();
}

// Relies on FAwaited being set by an earlier ShowDeviceAwaited. Started while a device is awaited
// gives recording 1 and port open 0.
void HeadlessMetrics::ShowRecordState(TRecordState state, bool portLost) {
    FInner.ShowRecordState(state, portLost);
    const bool recording = state == TRecordState::rsStarted || state == TRecordState::rsResumed;
    // A pause keeps the port open.
    const bool portOpen =
        state != TRecordState::rsStopped && !portLost && FAwaited == PortAbsence::None;
    // Both flags are compared, since losing the port changes PortOpen while Recording stays true.
    if (recording != FMetrics.Recording || portOpen != FMetrics.PortOpen) {
        FMetrics.Recording = recording;
        FMetrics.PortOpen = portOpen;
        WriteSoon();
    }
}

void HeadlessMetrics::ShowDeviceAwaited(PortAbsence absence, const QString& device) {
    FInner.ShowDeviceAwaited(absence, device);
    // Shown with the state that follows.
    FAwaited = absence;
}

void HeadlessMetrics::ShowLogWriteFailure(const QString& message) {
    FInner.ShowLogWriteFailure(message);
    // An empty message means the log takes writes, so a repeated failure finds LogWritable already
    // false and asks for no write.
    if (message.isEmpty() != FMetrics.LogWritable) {
        FMetrics.LogWritable = message.isEmpty();
        WriteSoon();
    }
}

// Each dropped line brings a new count: the first loss is a change, the counts after it go
// out with the next write.
void HeadlessMetrics::ShowDroppedBytes(std::int64_t count) {
    FInner.ShowDroppedBytes(count);
    // Counts of 10, 20 and 30 ask for one write, at 10; a return to 0 asks for another.
    if ((count > 0) != FLossShown) {
        FLossShown = count > 0;
        WriteSoon();
    }
}

void HeadlessMetrics::ShowLineSilentSince(const std::optional<QDateTime>& since) {
    FInner.ShowLineSilentSince(since);
    if (since.has_value() != FMetrics.LineSilent) {
        FMetrics.LineSilent = since.has_value();
        WriteSoon();
    }
}

void HeadlessMetrics::WriteSoon() {
    // Before Start the change waits in FMetrics for Start's own write. Restarting a pending timer
    // still gives one timeout.
    if (FStarted)
        FSoon.start();
}

void HeadlessMetrics::Write() {
    const MetricsFigures figures = FFigures();
    FMetrics.BytesToday = figures.BytesToday;
    FMetrics.LinesToday = figures.LinesToday;
    FMetrics.LostBytes = figures.LostBytes;
    FMetrics.LostBytesUnmarked = figures.LostBytesUnmarked;
    FMetrics.LastByteMs = figures.LastByteMs;
    FMetrics.UpdatedMs = FClock.NowMs();
    const QString failure = PublishFile(FFile, MetricsText(FMetrics, FRecorder), MetricsFileMode);
    if (!failure.isEmpty() && FFailure.isEmpty())
        ReportOnStandardError(
            MetricsTexts::tr("не удаётся записать метрики в %1: %2; запись с порта идёт дальше, "
                             "метрики будут записаны при следующей попытке")
                .arg(FFile, failure),
            ReportPriority::Warning);
    else if (failure.isEmpty() && !FFailure.isEmpty())
        ReportOnStandardError(MetricsTexts::tr("метрики снова записываются в %1").arg(FFile),
                              ReportPriority::Info);
    // Kept for the next comparison: only the step from empty to failing, or back, is reported, so
    // a new reason during a run of failures stays unsaid.
    FFailure = failure;
}

} // namespace ostrel
