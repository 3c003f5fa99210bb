#pragma once

#include "bench/bench_io.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/serial_device.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>

namespace ostrel::bench {

// A window that shows nothing; it only counts what the engine hands it.
class CountingView final : public EngineView {
public:
    void ShowStateText(const QString&) override {}
    void ShowLogFileName(const QString&) override {}
    void ShowPauseResume(const TPauseResumeLook&) override {}
    void SetTrayHint(const QString&) override {}
    void SetTrayIconIndex(int) override {}
    void AddMemoLine(const QByteArray& line) override;
    QByteArray MemoText() const override { return {}; }
    void ClearMemo() override {}
    bool DoubleLogEnabled() const override { return false; }
    void ShowLogWriteFailure(const QString& message) override;

    // `reached` runs once, inside the engine's handling of the chunk that brings the content
    // (bytes other than CR and LF) it was handed to `contentBytes`.
    void NotifyAt(std::int64_t contentBytes, std::function<void()> reached);

    std::int64_t Chunks() const { return FChunks; }
    // Of the latest chunk, without the CR and LF it ended with.
    qsizetype LastChunkSize() const { return FLastChunkSize; }
    std::int64_t Content() const { return FContent; }
    const QString& WriteFailure() const { return FWriteFailure; }

private:
    std::int64_t FChunks = 0;
    qsizetype FLastChunkSize = 0;
    std::int64_t FContent = 0;
    std::int64_t FTarget = 0;
    std::function<void()> FReached;
    QString FWriteFailure;
};

// The program's recording over a new pseudo-terminal into a new folder, with the real serial
// component, the real files and the system clock. Records from construction on.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    int Master() const { return FPty.Descriptor(); }
    QString LogFile() const { return FEngine.GetLogFileName(); }
    const CountingView& View() const { return FView; }
    CountingView& View() { return FView; }
    bool PortLost() const { return FEngine.PortLost(); }

private:
    QTemporaryDir FFolder;
    PtyMaster FPty;
    QString FSettingsFile;
    SystemClock FClock;
    PosixFileSystem FFiles;
    LinuxSerialDevices FDevices;
    CountingView FView;
    TCEngine FEngine; // last: its port goes before the devices it was opened from
};

} // namespace ostrel::bench
