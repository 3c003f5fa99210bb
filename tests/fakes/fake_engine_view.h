/*
 * Stands in for the engine's view in tests and keeps what it is shown in public fields. Some calls
 * overwrite the last value, others add to a list, so that a test can check their order and number
 * as well.
 */
#pragma once

#include "engine/engine_view.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel::test {

// Records what the engine shows; the memo holds lines as bytes.
class FakeEngineView final : public EngineView {
public:
    void ShowRecordState(TRecordState state, bool portLost) override {
        State = state;
        PortLost = portLost;
        // Counts repeats too: the same state shown twice gives 2.
        ++StateShown;
    }
    void ShowLogFileName(const QString& name) override { LogFileName = name; }
    void ShowDeviceAwaited(PortAbsence absence, const QString& device) override {
        Awaited = absence;
        AwaitedDevice = device;
    }

    void AddMemoLine(const QByteArray& line) override {
        Memo.push_back(line);
        // Called once the line is in Memo, so the callback can read it, but still inside the
        // engine's call.
        if (OnMemoLine)
            OnMemoLine();
    }
    void ContinueMemoLine(const QByteArray& rest) override {
        // With no line to continue, an empty one is begun first, since back() on an empty vector
        // is undefined. After "ab", a rest of "cd" leaves the one line "abcd".
        if (Memo.empty())
            Memo.emplace_back();
        Memo.back() += rest;
        if (OnMemoLine)
            OnMemoLine();
    }
    QByteArray MemoText() const override {
        QByteArray text;
        // Each line gets its end, the last one too: "ab" and "c" give "ab\r\nc\r\n", an empty memo
        // gives nothing.
        for (const QByteArray& line : Memo)
            text += line + "\r\n";
        return text;
    }
    void ShowDayFigures(const TDayFigures& figures) override { Figures = figures; }
    // Does not call OnMemoLine.
    void ClearMemo() override { Memo.clear(); }
    void ShowLogWriteFailure(const QString& message) override { WriteFailure = message; }
    // Holds the latest count shown, not a sum over the calls.
    void ShowDroppedBytes(std::int64_t count) override { Dropped = count; }
    void ReportError(const QString& text) override { Errors.push_back(text); }
    void ShowLogNotice(const QString& text) override { Notices.push_back(text); }
    void ShowLineSilentSince(const std::optional<QDateTime>& since) override {
        // An empty value is stored like any other, so the list also shows when a silence was taken
        // back.
        Silences.push_back(since);
    }
    void ShowDataBack(const QDateTime& since, const QDateTime& until) override {
        DataBack.emplace_back(since, until);
    }
    void ShowAlarmCommandFailure(const QString& message) override {
        CommandFailures.push_back(message);
    }

    std::optional<TRecordState> State; // none until the engine first shows one
    bool PortLost = false;
    PortAbsence Awaited = PortAbsence::None;
    QString AwaitedDevice;
    int StateShown = 0;
    QString LogFileName;
    std::vector<QByteArray> Memo;
    QString WriteFailure;
    std::int64_t Dropped = 0;
    std::vector<QString> Errors;
    std::vector<QString> Notices;
    std::vector<std::optional<QDateTime>> Silences; // every call, in order
    // What the last call showed; none before the first.
    std::optional<QDateTime> SilentSince() const {
        // Also none when the last call itself passed none; Silences.empty() tells the two apart.
        return Silences.empty() ? std::nullopt : Silences.back();
    }
    std::vector<std::pair<QDateTime, QDateTime>> DataBack;
    std::vector<QString> CommandFailures;
    // May stay unset; the memo methods check it before calling.
    std::function<void()> OnMemoLine;
    TDayFigures Figures;
};

} // namespace ostrel::test
