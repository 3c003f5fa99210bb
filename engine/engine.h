#pragma once

#include "engine/day_figures.h"
#include "engine/engine_view.h"
#include "engine/log_backlog.h"
#include "engine/record_state.h"
#include "platform/files.h"
#include "serial/serial_port.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace ostrel {

class Clock;

// Everything the engine needs from outside, handed in so tests can replace it.
struct EngineEnvironment {
    // What names the log files and whether the day's copy is kept (from LoadSettings), until
    // SetLogSettings.
    LogSettings Log;
    const ostrel::Clock* Clock = nullptr;
    FileSystem* Files = nullptr;
    std::function<std::unique_ptr<SerialPort>()> CreatePort;
};

// The recording: its state and commands, the daily log file and the received-text path.
class TCEngine {
public:
    static constexpr int RolloverInterval = 60000; // ms
    static constexpr int ReconnectInterval = 2000; // ms

    explicit TCEngine(EngineEnvironment environment);
    ~TCEngine();
    TCEngine(const TCEngine&) = delete;
    TCEngine& operator=(const TCEngine&) = delete;

    // The window arrives after the engine; until then nothing is shown.
    void SetView(EngineView* view) { FView = view; }

    void CreateComm();
    void FreeComm();
    SerialPort* Comm() const { return FComm.get(); }

    // May raise ECommsError or EFileError.
    void ChangeState(TRecordCommand Command);
    bool CanChangeState(TRecordCommand Command) const;
    bool StartRecording();
    void StopRecording();
    void ShowState();
    void SetPortSettings(std::uint8_t BaudRate, std::uint8_t CommPort, std::uint8_t DataBits,
                         std::uint8_t Parity, std::uint8_t StopBits);
    // Flow control of the next open (TFlowControl's ordinal).
    void SetFlowControl(std::uint8_t FlowControl);
    // All the line settings and flow control of the next open; an index outside its list (none
    // chosen) gives the default.
    void SetPortSettings(const PortSettings& settings);
    // `End` tells whether the chunk ends its line (Quiet, Report) or the line goes on (Full).
    void ReceiveData(const void* Buffer, std::uint16_t BufferLength,
                     TChunkEnd End = TChunkEnd::Quiet);

    // Taken at the next start or rollover; the open log keeps its name.
    void SetLogSettings(const LogSettings& settings) { FEnvironment.Log = settings; }
    const LogSettings& GetLogSettings() const { return FEnvironment.Log; }

    // The log name of today from the log settings; nothing is made on the disk.
    QString BuildLogName() const;
    void SetLogName(const QString& Name);
    QString GetLogFileName() const;
    QString GetTxtFileName() const;
    bool EnsureLogFile(const QString& FileName);
    FileHandle OpenLogFile();
    void WriteLog(const QByteArray& Text);
    void CloseLogFile();
    void RolloverTimerTick();
    void RolloverLog();
    void SaveDoubleLog();

    // A port that gave up while recording is closed and opened again every
    // ReconnectInterval until it works or the recording stops.
    void HandleHangupRequest();
    void ReconnectTimerTick();
    bool PortLost() const { return FPortLost; }

    TRecordState State() const { return FState; }
    const QString& LogBaseName() const { return FLogBaseName; }
    bool LogOpen() const { return FLogHandle.IsOpen(); }
    QDate LogDate() const { return FLogDate; }
    int SaveCounter() const { return FSaveCounter; }
    void SetSaveCounter(int value) { FSaveCounter = value; }
    // Received text that the log file has not accepted yet.
    const QByteArray& PendingLog() const { return FBacklog.Text(); }
    // Received bytes of this run that are not in the log: dropped while it refused writes, or
    // still waiting for it. What ending the program now would lose.
    std::int64_t LostBytes() const { return FBacklog.Dropped() + FBacklog.Text().size(); }
    // What has arrived on the port, today and in this run.
    TDayFigures DayFigures() const;

private:
    void TrimReceived();
    // Ends in the log the line that full chunks left open; nothing when none is.
    void EndOpenLine();
    void FlushPendingLog();
    bool ReopenLogFile();
    // Only the last level is made; a failure shows as a log file that will not open.
    void MakeLogFolder();
    void ReportWriteFailure(int error);
    void ReportUnwrittenAtStop();
    // Counts a chunk that has come; true when it is data to record.
    bool CountChunk(std::uint16_t length, TChunkEnd end);
    QDate Today() const;

    EngineEnvironment FEnvironment;
    EngineView* FView = nullptr;

    QString FLogBaseName;
    FileHandle FLogHandle;
    TRecordState FState = TRecordState::rsStopped;
    QTimer FRolloverTimer;
    std::unique_ptr<SerialPort> FComm;
    QDate FLogDate;
    bool FIdle = true;
    int FSaveCounter = 1;
    QByteArray FReceivedText;
    // The last chunk written was a full one: the log's last line has no line end yet.
    bool FLineOpen = false;
    // The line ends the open line ended with so far, not yet written.
    QByteArray FHeldLineEnd;

    bool FPortLost = false;
    bool FStopping = false;
    QTimer FReconnectTimer;

    TLogBacklog FBacklog;
    TDayFigureCounter FFigures;
    bool FWriteFailing = false;
    int FLastWriteError = 0;
    int FLastOpenError = 0;
};

} // namespace ostrel
