#pragma once

#include "app/metrics_text.h"
#include "engine/engine_view.h"

#include <QString>
#include <QTimer>

#include <functional>

namespace ostrel {

class Clock;

// What changes with every byte, read from the engine only when the metrics are written, so
// that the receive path pays nothing for them.
struct MetricsFigures {
    std::int64_t BytesToday = 0;
    std::int64_t LinesToday = 0;
    std::int64_t LostBytes = 0;
    std::int64_t LostBytesUnmarked = 0;
    std::optional<std::int64_t> LastByteMs;
};

// The engine's view for a headless run with --metrics: passes everything on to the view that
// reports it, and keeps a file of Prometheus metrics for the node exporter's textfile
// collector. The file is written every WriteInterval and soon after each change of the
// state; the figures of bytes and lines go out with the next write. A file that cannot be
// written is said once, and tried again at the next write: recording never waits for it.
class HeadlessMetrics final : public EngineView {
public:
    static constexpr int WriteInterval = 15000; // ms

    HeadlessMetrics(EngineView& inner, QString file, QString recorder, const Clock& clock,
                    std::function<MetricsFigures()> figures);

    // Writes now and then every interval.
    void Start();
    // The recorder has stopped: the last write says so, and its heartbeat then ages.
    void Stopped();

    void ShowRecordState(TRecordState state, bool portLost) override;
    void ShowDeviceAwaited(PortAbsence absence, const QString& device) override;
    void ShowLogFileName(const QString& name) override { FInner.ShowLogFileName(name); }
    void AddMemoLine(const QByteArray& line) override { FInner.AddMemoLine(line); }
    void ContinueMemoLine(const QByteArray& rest) override { FInner.ContinueMemoLine(rest); }
    QByteArray MemoText() const override { return FInner.MemoText(); }
    void ClearMemo() override { FInner.ClearMemo(); }
    void ShowLogWriteFailure(const QString& message) override;
    void ShowDroppedBytes(std::int64_t count) override;
    void ReportError(const QString& text) override { FInner.ReportError(text); }
    void ShowLogNotice(const QString& text) override { FInner.ShowLogNotice(text); }
    void ShowLineSilentSince(const std::optional<QDateTime>& since) override;
    void ShowDataBack(const QDateTime& since, const QDateTime& until) override {
        FInner.ShowDataBack(since, until);
    }
    void ShowAlarmCommandFailure(const QString& message) override {
        FInner.ShowAlarmCommandFailure(message);
    }
    void ShowDayFigures(const TDayFigures& figures) override { FInner.ShowDayFigures(figures); }

private:
    // Once the engine's call has returned, so that a burst of changes makes one write.
    void WriteSoon();
    void Write();

    EngineView& FInner;
    QString FFile;
    QString FRecorder;
    const Clock& FClock;
    std::function<MetricsFigures()> FFigures;
    RecorderMetrics FMetrics;
    PortAbsence FAwaited = PortAbsence::None;
    bool FLossShown = false;
    bool FStarted = false;
    QString FFailure; // why the last write failed; empty when it worked
    QTimer FInterval;
    QTimer FSoon;
};

} // namespace ostrel
