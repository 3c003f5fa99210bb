#pragma once

#include "engine/alarm_command.h"
#include "engine/day_copy.h"
#include "engine/day_figures.h"
#include "engine/day_figures_state.h"
#include "engine/engine_view.h"
#include "engine/line_joiner.h"
#include "engine/log_writer.h"
#include "engine/record_state.h"
#include "engine/silence_alarm.h"
#include "platform/clock.h"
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
#include <optional>

namespace ostrel {

// Everything the engine needs from outside, handed in so tests can replace it.
struct EngineEnvironment {
    // What names the log files and whether the day's copy is kept (from LoadSettings), until
    // SetLogSettings.
    LogSettings Log;
    const ostrel::Clock* Clock = nullptr;
    FileSystem* Files = nullptr;
    std::function<std::unique_ptr<SerialPort>()> CreatePort;
    // The silent-line alarm, its command and the event lines, until SetSignalSettings.
    SignalSettings Signals;
    // The device a port name opens, for the event lines; the name alone without it.
    std::function<QString(const QString& portName)> PortDevice;
    // Where the count of bytes a run could not write is kept for the next run (the program's
    // state folder); none kept when empty.
    QString StateFolder;
};

// The recording: its state and commands, the daily log file and the received-text path.
class TCEngine {
public:
    static constexpr int RolloverInterval = 60000; // ms
    static constexpr int ReconnectInterval = 2000; // ms
    // How long at most what was written to the log stays off the disk: it is synced at most
    // this often while data flows, and this long after the last write of a burst. The log is
    // looked at for having been removed as often.
    static constexpr int LogSyncInterval = LogWriter::SyncInterval; // ms

    explicit TCEngine(EngineEnvironment environment);
    ~TCEngine();
    TCEngine(const TCEngine&) = delete;
    TCEngine& operator=(const TCEngine&) = delete;

    // The window arrives after the engine; until then nothing is shown.
    void SetView(EngineView* view);

    void CreateComm();
    void FreeComm();
    SerialPort* Comm() const { return FComm.get(); }
    // The port as it was opened: settings applied while it is open wait for the next open.
    // None while no port is open.
    std::optional<TCommPort> OpenedPort() const { return FOpenedPort; }

    // May raise ECommsError or EFileError. A start nobody clicked whose device is missing or
    // busy starts all the same and waits for the device, as for a lost port.
    void ChangeState(TRecordCommand Command, TStartOrigin Origin = TStartOrigin::User);
    bool CanChangeState(TRecordCommand Command) const;
    // Whether a recording in `State` takes `Command`: what the window offers in that state.
    static bool StateTakes(TRecordState State, TRecordCommand Command);
    bool StartRecording(TStartOrigin Origin = TStartOrigin::User);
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
    // `ArrivedMs` dates the chunk's lines when time stamps are on; 0 stands for now.
    void ReceiveData(const void* Buffer, std::uint16_t BufferLength,
                     TChunkEnd End = TChunkEnd::Quiet, std::int64_t ArrivedMs = 0);

    // Taken at the next start or rollover; the open log keeps its name. The code page is taken
    // at once: the next line the program writes itself is in it, as the memo redraws in it.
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
    // What was written and is not on the disk yet goes there now; the log is first looked at
    // for having been removed.
    void LogSyncTimerTick();
    // Adds the memo's text to the day's copy, after what is already there, and clears the
    // memo. Raises EFileError when the copy cannot take it; the text then waits for the next
    // save.
    void SaveDoubleLog();
    // Lines that left the top of the memo to keep it within its bound, each with its CR LF:
    // with the copy on they go to the end of the day's copy now; with it off they just go.
    void MemoLinesLeft(const QByteArray& lines);

    // A port that gave up while recording is closed and opened again every
    // ReconnectInterval until it works or the recording stops; so is the device a start
    // nobody clicked waits for.
    void HandleHangupRequest();
    void ReconnectTimerTick();
    bool PortLost() const { return FPortLost; }
    PortAbsence DeviceAwaited() const { return FDeviceAwaited; }

    // The silent-line alarm, its command and the event lines (engine_signals.cpp). Taken at
    // once: a changed silence counts from the last byte, the event lines start or end now.
    void SetSignalSettings(const SignalSettings& settings);
    const SignalSettings& GetSignalSettings() const { return FEnvironment.Signals; }
    // The silence is looked at when the alarm is due, and at least this often, so that a
    // wall clock set forward raises it at most this late.
    static constexpr int SilenceRecheckMs = 10000;
    // How long the silence timer waits, -1 while it waits for nothing (tests).
    int SilenceTimerWaitMs() const {
        return FSilenceTimer.isActive() ? FSilenceTimer.interval() : -1;
    }
    void SilenceTimerTick();
    // Since when the line is silent while the alarm is raised.
    const std::optional<QDateTime>& LineSilentSince() const { return FSilence.RaisedSince(); }
    TAlarmCommand& AlarmCommand() { return FAlarmCommand; }

    TRecordState State() const { return FState; }
    const QString& LogBaseName() const { return FLog.BaseName(); }
    bool LogOpen() const { return FLog.IsOpen(); }
    int SaveCounter() const { return FSaveCounter; }
    void SetSaveCounter(int value) { FSaveCounter = value; }
    // Received text that the log file has not accepted yet.
    const QByteArray& PendingLog() const { return FLog.Pending(); }
    // Received bytes of this run that are not in the log: dropped while it refused writes, or
    // still waiting for it. What ending the program now would lose.
    std::int64_t LostBytes() const { return FLog.LostBytes(); }
    // What has arrived on the port, today and in this run.
    TDayFigures DayFigures() const;

private:
    // What the log writer asks of the recording.
    LogWriterHooks WriterHooks();
    // The steps of a received chunk (ReceiveData).
    void CheckDay();
    bool JoinChunk(QByteArrayView chunk, TChunkEnd end, std::int64_t arrivedMs);
    void ShowChunk();
    void CountRecorded(std::uint16_t arrived, TChunkEnd end);
    void WriteChunk();
    // The arrival time before each line, when wanted; none when empty.
    QByteArray StampFor(std::int64_t arrivedMs) const;
    // Ends in the log the line that full chunks left open; nothing when none is. At a day's
    // end, see LineJoiner::EndLine.
    void EndOpenLine(bool dayEnds = false);
    void BeginDelivery();
    void EndDelivery();
    // Today's figures of the day's earlier runs, once a run opens today's log.
    void ResumeDayFigures(const FileHandle& file, const QString& fileName);
    // Today's figures as the open log stands, for the day's next run; only where the log
    // holds everything counted when `whole`.
    void KeepDayFigures(bool whole);
    bool CopyWanted() const;
    // The bytes added to the day's copy, and any loss of earlier ones shown.
    ReplaceResult AddToCopy(const QByteArray& bytes);
    // Counts a chunk that has come; true when it is data to record.
    bool CountChunk(std::uint16_t length, TChunkEnd end);
    QDate Today() const;
    // The data code page, which the lines the program writes into the log itself are in.
    TCodePage OwnLinesPage() const { return CodePageOf(FEnvironment.Log.CodePage); }

    // The hooks of the alarm and the event lines into the recording (engine_signals.cpp).
    void SetUpSignals();
    void RecordStateChanged();
    void UpdateSilenceTimer();
    void RecordingStopping();
    void DataArrived();
    void PortLostChanged();
    void DeviceAwaitedChanged();
    // An event line, through the log's own path; held while a line is open, so that it
    // never lands inside a record.
    void MarkEvent(const QString& text);
    void WriteHeldMarks();
    QString PortDescription() const;
    void SilenceRaised(const QDateTime& since);
    void SilenceEnded(const QDateTime& since, const QDateTime& until, TSilenceEnd how);

    EngineEnvironment FEnvironment;
    // Asked for every delivery, so the local zone is looked up only near a change of day.
    mutable DayCache FToday{*FEnvironment.Clock};
    EngineView* FView = nullptr;

    LogWriter FLog{*FEnvironment.Clock, *FEnvironment.Files, FEnvironment.Log,
                   FEnvironment.StateFolder, WriterHooks()};
    LineJoiner FLines;
    TRecordState FState = TRecordState::rsStopped;
    QTimer FRolloverTimer;
    std::unique_ptr<SerialPort> FComm;
    QDate FLogDate;
    bool FIdle = true;
    int FSaveCounter = 1;

    bool FPortLost = false;
    // The start's device was missing or busy: recording waits for it to open.
    PortAbsence FDeviceAwaited = PortAbsence::None;
    std::optional<TCommPort> FOpenedPort;
    bool FStopping = false;
    QTimer FReconnectTimer;

    // Runs of chunks being delivered: their lines go to the log in one append at the end.
    int FDeliveries = 0;
    bool FDayChecked = false;
    TDayFigureCounter FFigures;
    TDayFiguresState FDayState{*FEnvironment.Files, FEnvironment.StateFolder};
    // The log and day today's figures were resumed for, and what was last kept of them.
    QString FFiguresLog;
    QDate FFiguresDay;
    std::optional<TDayCount> FKeptFigures;

    TDayCopy FDayCopy{*FEnvironment.Files};
    bool FCopyFailing = false;
    bool FCopyLossShown = false;
    TSilenceAlarm FSilence;
    QTimer FSilenceTimer;
    TAlarmCommand FAlarmCommand;
    QByteArray FHeldMarks;
};

} // namespace ostrel
