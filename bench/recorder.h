#pragma once

#include "bench/bench_io.h"
#include "bench/bench_window.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ports/serial_device.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

namespace ostrel::bench {

// Counts what the engine hands the window. On its own it shows nothing; handed a window, it
// passes every call on to it, so that the window does all its work as the engine's view.
class CountingView final : public EngineView {
public:
    void HandOnTo(EngineView* next) { FNext = next; }

    void ShowRecordState(TRecordState state, bool portLost) override;
    void ShowLogFileName(const QString& name) override;
    void AddMemoLine(const QByteArray& line) override;
    void ContinueMemoLine(const QByteArray& rest) override;
    QByteArray MemoText() const override;
    void ShowDayFigures(const TDayFigures& figures) override;
    void ClearMemo() override;
    void ShowLogWriteFailure(const QString& message) override;
    void ShowDroppedBytes(std::int64_t count) override;
    void ReportError(const QString& text) override;
    void ShowLogNotice(const QString& text) override;
    void ShowLineSilentSince(const std::optional<QDateTime>& since) override;
    void ShowDataBack(const QDateTime& since, const QDateTime& until) override;
    void ShowAlarmCommandFailure(const QString& message) override;

    // `reached` runs once, inside the engine's handling of the chunk that brings the content
    // (bytes other than CR and LF) it was handed to `contentBytes`.
    void NotifyAt(std::int64_t contentBytes, std::function<void()> reached);

    std::int64_t Chunks() const { return FChunks; }
    // Of the latest chunk, without the CR and LF it ended with.
    qsizetype LastChunkSize() const { return FLastChunkSize; }
    std::int64_t Content() const { return FContent; }
    const QString& WriteFailure() const { return FWriteFailure; }

private:
    void Count(const QByteArray& line);

    std::int64_t FChunks = 0;
    qsizetype FLastChunkSize = 0;
    std::int64_t FContent = 0;
    std::int64_t FTarget = 0;
    std::function<void()> FReached;
    QString FWriteFailure;
    EngineView* FNext = nullptr;
};

enum class RecorderView {
    Counting, // the counting view alone
    Window,   // the program's main window, shown, behind the counting view
};

// The program's recording over a new pseudo-terminal into a new folder, with the real serial
// component, the real files and the system clock. Records from construction on.
class Recorder {
public:
    explicit Recorder(RecorderView view = RecorderView::Counting);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    int Master() const { return FPty.Descriptor(); }
    QString LogFile() const { return FEngine.GetLogFileName(); }
    const CountingView& View() const { return FView; }
    CountingView& View() { return FView; }
    bool PortLost() const { return FEngine.PortLost(); }
    // Null unless recording into the window.
    const BenchWindow* Window() const { return FWindow.get(); }

private:
    QTemporaryDir FFolder;
    PtyMaster FPty;
    QString FSettingsFile;
    SystemClock FClock;
    PosixFileSystem FFiles;
    LinuxSerialDevices FDevices;
    CountingView FView;
    TCEngine FEngine; // after the devices: its port goes before the devices it was opened from
    std::unique_ptr<BenchWindow> FWindow; // last: it refers to the engine
};

} // namespace ostrel::bench
