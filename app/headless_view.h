#pragma once

#include "engine/copy_lines.h"
#include "engine/engine_view.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace ostrel {

// The engine's view without a window: each change of the status is one line on standard
// error, and the received lines are kept as the memo would keep them, for the day's copy.
class HeadlessView final : public EngineView {
public:
    // The copy option is read once, as the port settings are: without it, keeping lines in
    // memory would serve nothing. `linesLeft` takes the lines beyond the memo's bound.
    HeadlessView(bool doubleLog, TCopyLines::LinesLeft linesLeft);

    // What the start's line adds after the state: the device and the log file.
    void SetStartDetail(std::function<QString()> detail) { FStartDetail = std::move(detail); }

    void ShowDeviceAwaited(PortAbsence absence, const QString& device) override;
    void ShowRecordState(TRecordState state, bool portLost) override;
    void ShowLogFileName(const QString&) override {}
    void AddMemoLine(const QByteArray& line) override { FMemo.Add(line); }
    void ContinueMemoLine(const QByteArray& rest) override { FMemo.Continue(rest); }
    QByteArray MemoText() const override { return FMemo.Text(); }
    void ClearMemo() override { FMemo.Clear(); }
    void ShowLogWriteFailure(const QString& message) override;
    void ShowDroppedBytes(std::int64_t count) override;
    void ReportError(const QString& text) override;
    void ShowLogNotice(const QString& text) override;
    void ShowLineSilentSince(const std::optional<QDateTime>& since) override;
    void ShowDataBack(const QDateTime& since, const QDateTime& until) override;
    void ShowAlarmCommandFailure(const QString& message) override;

private:
    std::function<QString()> FStartDetail;
    QString FDeviceAwaited;
    QString FShown;
    TCopyLines FMemo;
    QString FFailure;
    std::int64_t FDropped = 0;
    std::int64_t FDroppedShown = 0;
};

} // namespace ostrel
