#include "engine.h"

#include "engine/line_ends.h"
#include "engine/log_names.h"
#include "engine/misc.h"
#include "engine/time_stamps.h"
#include "errors/exception.h"
#include "platform/clock.h"
#include "serial/comms_error.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <utility>

namespace ostrel {

namespace {

struct EngineTexts {
    Q_DECLARE_TR_FUNCTIONS(Engine)
};

// Which command each state accepts (rows: state, columns: command stop .. start).
// A command equal to the state never reaches the table.
constexpr bool Transitions[4][4] = {
    /* rsStopped */ {false, false, false, true},
    /* rsPaused  */ {true, false, true, false},
    /* rsResumed */ {true, true, false, false},
    /* rsStarted */ {true, true, false, false},
};

QString FolderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace

TCEngine::TCEngine(EngineEnvironment environment)
    : FEnvironment(std::move(environment)), FSilence(*FEnvironment.Clock) {
    Q_ASSERT(FEnvironment.Clock && FEnvironment.Files);
    FLogDate = Today();
    FRolloverTimer.setInterval(RolloverInterval);
    QObject::connect(&FRolloverTimer, &QTimer::timeout, [this] { RolloverTimerTick(); });
    FRolloverTimer.start();
    FReconnectTimer.setInterval(ReconnectInterval);
    QObject::connect(&FReconnectTimer, &QTimer::timeout, [this] { ReconnectTimerTick(); });
    FLogSyncTimer.setSingleShot(true);
    FLogSyncTimer.setInterval(LogSyncInterval);
    QObject::connect(&FLogSyncTimer, &QTimer::timeout, [this] { LogSyncTimerTick(); });
    CreateComm();
    SetUpSignals();
}

TCEngine::~TCEngine() {
    FreeComm();
}

void TCEngine::CreateComm() {
    if (!FEnvironment.CreatePort)
        return;
    FComm = FEnvironment.CreatePort();
    FComm->SetBaudRate(TBaudRate::___9600);
    FComm->SetCommPort(TCommPort::Com1);
    FComm->SetDataBits(TDataBits::_8);
    FComm->SetParity(TParity::None);
    FComm->SetStopBits(TStopBits::_1);
    FComm->SetOnReceiveData(
        [this](const void* buffer, std::uint16_t length, TChunkEnd end, std::int64_t arrived) {
            ReceiveData(buffer, length, end, arrived);
        });
    FComm->SetOnRequestHangup([this] { HandleHangupRequest(); });
    FComm->SetOnDelivery([this](TDelivery phase) {
        if (phase == TDelivery::Begins)
            BeginDelivery();
        else
            EndDelivery();
    });
}

void TCEngine::BeginDelivery() {
    if (FDeliveries++ == 0)
        FDayChecked = false;
}

void TCEngine::EndDelivery() {
    if (--FDeliveries == 0)
        FlushPendingLog();
}

void TCEngine::FreeComm() {
    FComm.reset();
}

bool TCEngine::CanChangeState(TRecordCommand Command) const {
    return StateTakes(FState, Command);
}

bool TCEngine::StateTakes(TRecordState State, TRecordCommand Command) {
    const auto row = std::size_t(State);
    const auto column = std::size_t(Command);
    return row < std::size(Transitions) && column < std::size(Transitions[0]) &&
           Transitions[row][column];
}

void TCEngine::ChangeState(TRecordCommand Command, TStartOrigin Origin) {
    if (TargetState(Command) == FState || !CanChangeState(Command))
        return;
    bool succeeded = true;
    if (Command == TRecordCommand::rcStop)
        StopRecording();
    else if (Command == TRecordCommand::rcPause) {
        EndOpenLine(); // what comes while paused is dropped: the line cannot go on
        FFigures.PauseBegan();
        if (FView)
            FView->ShowDayFigures(DayFigures());
    } else if (Command == TRecordCommand::rcStart)
        succeeded = StartRecording(Origin);
    if (succeeded) {
        FState = TargetState(Command);
        RecordStateChanged();
    }
    ShowState();
    // A log that will not open must say why, as a port that will not open does.
    if (!succeeded && FLastOpenError != 0) {
        throw EFileError(EngineTexts::tr("Не удаётся открыть log-файл \"%1\".\n%2")
                             .arg(VisibleFileName(GetLogFileName()),
                                  FileErrorText(GetLogFileName(), FLastOpenError)));
    }
}

bool TCEngine::StartRecording(TStartOrigin Origin) {
    FLastOpenError = 0;
    if (FLogHandle.IsOpen())
        return false;
    SetLogName(BuildLogName());
    if (!FLogHandle.IsOpen())
        return false;
    if (!FComm) {
        StopRecording();
        return false;
    }
    bool opened = false;
    try {
        opened = FComm->OpenPort();
    } catch (const ECommsError& error) {
        // A device plugged in after the program started at login or boot, or one another
        // program lets go soon: nobody is there to start again, so the recording waits for it.
        if (Origin == TStartOrigin::Unattended && error.Absence() != PortAbsence::None) {
            FComm->ClosePort();
            FDeviceAwaited = error.Absence();
            FReconnectTimer.start();
            return true;
        }
        StopRecording();
        throw;
    } catch (...) {
        StopRecording();
        throw;
    }
    if (!opened)
        StopRecording();
    return opened;
}

void TCEngine::StopRecording() {
    FPortLost = false;
    FDeviceAwaited = PortAbsence::None;
    FReconnectTimer.stop();
    // The port closes first and what its reader had already taken in is handed over while
    // the log is still open: a stop never drops a line that was read.
    if (FComm) {
        FStopping = true;
        const auto stopped = qScopeGuard([this] { FStopping = false; });
        FComm->ClosePort();
        FComm->DeliverPending();
    }
    EndOpenLine();
    RecordingStopping();
    // The kept text gets one more try, also when the log is not open just now.
    FlushPendingLog();
    CloseLogFile();
    ReportUnwrittenAtStop();
}

void TCEngine::ReportUnwrittenAtStop() {
    const std::int64_t unwritten = FBacklog.Gap() + FBacklog.Text().size();
    KeepLostBytes(unwritten);
    if (unwritten == 0 || !FView)
        return;
    // Kept for the next start; lost if the program ends first.
    FView->ReportError(
        EngineTexts::tr("Запись остановлена, %1 (\"%2\": %3).")
            .arg(LostBytesText(unwritten), GetLogFileName(), SystemErrorText(FLastWriteError)));
}

void TCEngine::ShowState() {
    if (!FView)
        return;
    FView->ShowDeviceAwaited(FDeviceAwaited, PortDescription());
    FView->ShowRecordState(FState, FPortLost);
    const QString fileName = GetLogFileName();
    FView->ShowLogFileName(fileName.mid(fileName.lastIndexOf(u'/') + 1));
}

void TCEngine::SetPortSettings(std::uint8_t BaudRate, std::uint8_t CommPort, std::uint8_t DataBits,
                               std::uint8_t Parity, std::uint8_t StopBits) {
    if (!FComm)
        return;
    FComm->SetBaudRate(TBaudRate(BaudRate));
    FComm->SetCommPort(TCommPort(CommPort));
    FComm->SetDataBits(TDataBits(DataBits));
    FComm->SetParity(TParity(Parity));
    FComm->SetStopBits(TStopBits(StopBits));
}

void TCEngine::SetFlowControl(std::uint8_t FlowControl) {
    if (FComm)
        FComm->SetFlowControl(TFlowControl(FlowControl));
}

void TCEngine::SetPortSettings(const PortSettings& settings) {
    using enum SetupSetting;
    SetPortSettings(std::uint8_t(PortIndexOrDefault(PortSpeed, settings.Speed)),
                    std::uint8_t(PortIndexOrDefault(PortNumber, settings.Number)),
                    std::uint8_t(PortIndexOrDefault(DataBits, settings.DataBits)),
                    std::uint8_t(PortIndexOrDefault(PortParity, settings.Parity)),
                    std::uint8_t(PortIndexOrDefault(StopBits, settings.StopBits)));
    SetFlowControl(std::uint8_t(PortIndexOrDefault(FlowControl, settings.FlowControl)));
    if (FComm)
        FComm->SetCustomBaudRate(std::max(settings.SpeedCustom, 0));
}

bool TCEngine::CountChunk(std::uint16_t length, TChunkEnd end) {
    const bool recording = FState == TRecordState::rsResumed || FState == TRecordState::rsStarted;
    // A report is the port's, not data; bytes that come while paused are counted apart,
    // since the recording keeps none of them.
    if (end == TChunkEnd::Report)
        FFigures.LineError();
    else if (FState == TRecordState::rsPaused)
        FFigures.ArrivedWhilePaused(length, FEnvironment.Clock->NowMs());
    if (FView && (end == TChunkEnd::Report || !recording))
        FView->ShowDayFigures(DayFigures());
    return recording;
}

TDayFigures TCEngine::DayFigures() const {
    return FFigures.Figures(Today());
}

void TCEngine::ReceiveData(const void* Buffer, std::uint16_t BufferLength, TChunkEnd End,
                           std::int64_t ArrivedMs) {
    if (!CountChunk(BufferLength, End))
        return;
    // The quiet after full chunks ends their line; with none open (a report, a pause or a
    // day's end came between) there is nothing to end.
    if (BufferLength == 0 && End == TChunkEnd::Quiet && !FLineOpen)
        return;
    // A chunk goes to the file of the day it arrived on, also before the minute's check; the
    // chunks of one delivery were all waiting at once, so their day is looked up once.
    const bool dayKnown = FDeliveries > 0 && FDayChecked;
    if (FIdle && !dayKnown) {
        FDayChecked = FDeliveries > 0;
        if (!SameDay(Today(), FLogDate))
            RolloverLog();
    }
    FIdle = false;
    const auto idleAgain = qScopeGuard([this] { FIdle = true; });
    if (BufferLength > 0 && End != TChunkEnd::Report)
        DataArrived();
    // A report never goes into a record that is still coming.
    if (End == TChunkEnd::Report)
        EndOpenLine();
    // The CR of a line end came before midnight and its LF after: the old day's file has the
    // whole line end already.
    const bool lineFeedDue = std::exchange(FLineFeedDue, false) && End != TChunkEnd::Report;
    const std::uint16_t arrived = BufferLength;
    if (lineFeedDue && BufferLength > 0 && static_cast<const char*>(Buffer)[0] == '\n') {
        Buffer = static_cast<const char*>(Buffer) + 1;
        --BufferLength;
        if (BufferLength == 0 && End == TChunkEnd::Quiet)
            return;
    }
    const bool continuing = FLineOpen;
    const QByteArray held = continuing ? std::exchange(FHeldLineEnd, {}) : QByteArray();
    // The whole block by its length: a zero byte is data like any other. One copy, with
    // room for the line end.
    // Its room stays from chunk to chunk: a view and the log copy what they keep.
    FReceivedText.resize(0);
    FReceivedText.reserve(held.size() + BufferLength + 2);
    FReceivedText.append(held).append(static_cast<const char*>(Buffer), BufferLength);
    // A chunk cut at its size is part of a record: its bytes go out as they came and the
    // line goes on with the next chunk. Only the line ends it ends with wait: they are
    // trimmed as any line's if the line ends next, and go out ahead of its rest if not.
    const bool lineGoesOn = End == TChunkEnd::Full;
    const qsizetype kept = TrimmedSize(FReceivedText);
    if (lineGoesOn)
        FHeldLineEnd = FReceivedText.sliced(kept);
    FReceivedText.truncate(kept);
    StampReceivedText(continuing, ArrivedMs);
    if (FView) {
        if (continuing)
            FView->ContinueMemoLine(FReceivedText);
        else
            FView->AddMemoLine(FReceivedText);
    }
    FLineOpen = lineGoesOn;
    if (End != TChunkEnd::Report) {
        // The lines the chunk ends: those inside it, and its own unless it goes on.
        FFigures.Recorded(arrived, CountLineEnds(FReceivedText) + (lineGoesOn ? 0 : 1), Today(),
                          FEnvironment.Clock->NowMs());
        if (FView)
            FView->ShowDayFigures(DayFigures());
    }
    if (!lineGoesOn)
        WriteLog(FReceivedText.append("\r\n"));
    else if (!FReceivedText.isEmpty())
        WriteLog(FReceivedText);
    WriteHeldMarks();
}

void TCEngine::StampReceivedText(bool continuing, std::int64_t arrivedMs) {
    if (!FEnvironment.Log.TimeStamps)
        return;
    const std::int64_t arrived = arrivedMs != 0 ? arrivedMs : FEnvironment.Clock->NowMs();
    FReceivedText = StampLineStarts(FReceivedText, TimeStampText(arrived), continuing);
}

void TCEngine::EndOpenLine() {
    FLineFeedDue = false;
    if (!std::exchange(FLineOpen, false))
        return;
    // Our line end stands for the ones the line ended with.
    FHeldLineEnd.clear();
    FFigures.LineEnded();
    if (FView)
        FView->ShowDayFigures(DayFigures());
    WriteLog("\r\n");
    WriteHeldMarks();
}

qsizetype TCEngine::TrimmedSize(const QByteArray& text) {
    qsizetype kept = text.size();
    while (kept > 0 && (text[kept - 1] == '\r' || text[kept - 1] == '\n'))
        --kept;
    return kept;
}

QString TCEngine::BuildLogName() const {
    const LogSettings& log = FEnvironment.Log;
    return ComposeLogBaseName(log.Folder, log.Prefix, log.NameFormat, FEnvironment.Clock->Today());
}

void TCEngine::SetLogName(const QString& Name) {
    FLogBaseName = Name;
    CloseLogFile();
    FLogHandle = OpenLogFile();
    if (FLogHandle.IsOpen())
        FlushPendingLog();
}

QString TCEngine::GetLogFileName() const {
    return FLogBaseName.isEmpty() ? QString() : FLogBaseName + QStringLiteral(".log");
}

QString TCEngine::GetTxtFileName() const {
    return FLogBaseName.isEmpty() ? QString() : FLogBaseName + QStringLiteral(".txt");
}

bool TCEngine::EnsureLogFile(const QString& FileName) {
    if (FEnvironment.Files->FileExists(FileName))
        return false;
    int error = 0;
    if (!FEnvironment.Files->CreateNewFile(FileName, &error))
        return false;
    SyncFolder(FolderOf(FileName));
    return true;
}

FileHandle TCEngine::OpenLogFile() {
    MakeLogFolder();
    const QString fileName = GetLogFileName();
    EnsureLogFile(fileName);
    int error = 0;
    FileHandle file = FEnvironment.Files->OpenForAppend(fileName, &error);
    FLastOpenError = error;
    if (file.IsOpen())
        PrepareLogHead(file, fileName);
    return file;
}

void TCEngine::PrepareLogHead(const FileHandle& file, const QString& fileName) {
    FLogHead.clear();
    // Before the head: a torn line the head ends is counted as the line it becomes.
    ResumeDayFigures(file, fileName);
    // A line of ours that goes on is no torn line: only what an earlier run left.
    const std::optional<char> last = FEnvironment.Files->LastByte(file);
    if (!FLineOpen && last && *last != '\r' && *last != '\n')
        FLogHead = "\r\n";
    // A count this run kept itself stands for bytes it still holds and writes.
    FCarriedLossFile.clear();
    FCarriedLoss = fileName == FKeptLossFile ? 0 : FLostState.Count(fileName);
    if (FCarriedLoss > 0) {
        FCarriedLossFile = fileName;
        FLogHead +=
            MarkerLine(FEnvironment.Clock->Now(), LostBytesMark(FCarriedLoss), OwnLinesPage());
    }
    MarkEarlierDaysLosses(fileName);
}

void TCEngine::MarkEarlierDaysLosses(const QString& openLog) {
    // A run that ended with bytes unwritten on another day: no run writes that day's log
    // again, so its mark goes to its end now, whole or not at all. Only the logs of this
    // folder and prefix: another copy may be writing its own.
    // The name without its date: the date patterns are all eight characters long.
    const QString sameName = FLogBaseName.first(std::max<qsizetype>(FLogBaseName.size() - 8, 0));
    for (const QString& log : FLostState.LogFiles()) {
        if (log == openLog || log == FKeptLossFile || log.size() != openLog.size() ||
            !log.startsWith(sameName) || !log.endsWith(QStringLiteral(".log")) ||
            !FEnvironment.Files->FileExists(log))
            continue;
        const QByteArray mark = MarkerLine(FEnvironment.Clock->Now(),
                                           LostBytesMark(FLostState.Count(log)), OwnLinesPage());
        if (FEnvironment.Files->AppendWholeFile(log, mark, TornLine::End).Ok())
            FLostState.Clear(log);
    }
}

void TCEngine::ResumeDayFigures(const FileHandle& file, const QString& fileName) {
    // Once a day in a run: later opens of the day's log find its lines counted already.
    const QDate today = Today();
    if (FFigures.Counts(today))
        return;
    const LogSettings& log = FEnvironment.Log;
    if (fileName !=
        ComposeLogBaseName(log.Folder, log.Prefix, log.NameFormat, today) + QStringLiteral(".log"))
        return;
    const TDayCount earlier = FDayState.Earlier(file, fileName, today);
    FFigures.Resume(today, earlier.Bytes, earlier.Lines);
    FFiguresLog = fileName;
    FFiguresDay = today;
    FKeptFigures.reset();
    if (FView)
        FView->ShowDayFigures(DayFigures());
}

void TCEngine::KeepDayFigures(bool whole) {
    if (!FLogHandle.IsOpen() || GetLogFileName() != FFiguresLog || !FFigures.Counts(FFiguresDay))
        return;
    // The kept length must not hold a line or bytes that are counted and not in the log,
    // nor miss bytes that are: the next run counts what comes after it.
    if (whole && (FLineOpen || !FBacklog.IsEmpty() || FBacklog.Gap() > 0 || !FLogHead.isEmpty()))
        return;
    const TDayFigures figures = FFigures.Figures(FFiguresDay);
    const TDayCount count{figures.BytesToday, figures.LinesToday};
    if (FKeptFigures == count)
        return;
    try {
        FDayState.Keep(FLogHandle, FFiguresLog, FFiguresDay, count);
        FKeptFigures = count;
    } catch (const std::exception&) {
        // Not said: without it the next run counts the day's log instead.
    }
}

bool TCEngine::WriteLogHead() {
    if (FLogHead.isEmpty())
        return true;
    const WriteResult result =
        FEnvironment.Files->Append(FLogHandle, FLogHead.constData(), FLogHead.size());
    if (result.Written > 0) {
        FLogHead.remove(0, qsizetype(result.Written));
        WrittenToLog();
    }
    if (!result.Ok()) {
        ReportWriteFailure(result.Error);
        return false;
    }
    if (!FCarriedLossFile.isEmpty()) {
        FLostState.Clear(std::exchange(FCarriedLossFile, {}));
        FCarriedLoss = 0;
    }
    return true;
}

void TCEngine::KeepLostBytes(std::int64_t unwritten) {
    // What the next start of this run does not write is lost when the program ends: the
    // count waits for the next run that writes this log, with a mark the head has not
    // written yet.
    const QString fileName = GetLogFileName();
    const std::int64_t carried = FCarriedLossFile == fileName ? FCarriedLoss : 0;
    if (unwritten + carried == 0 || fileName.isEmpty())
        return;
    try {
        FLostState.Keep(fileName, unwritten + carried);
        FKeptLossFile = fileName;
        if (carried > 0)
            FCarriedLossFile.clear(); // the kept count holds it now
        FCarriedLoss = 0;
    } catch (const std::exception& error) {
        if (FView)
            FView->ReportError(ErrorText(error));
    }
}

void TCEngine::ForgetWrittenLoss() {
    if (!FKeptLossFile.isEmpty() && FBacklog.IsEmpty() && FBacklog.Gap() == 0)
        FLostState.Clear(std::exchange(FKeptLossFile, {}));
}

void TCEngine::WriteLog(const QByteArray& Text) {
    // Text the file refuses waits here and goes out ahead of the next line; while lines are
    // being dropped, the file gets a try to take the kept text before this one is dropped too.
    if (FBacklog.Gap() > 0 || !FBacklog.Fits(Text.size()))
        FlushPendingLog();
    // The time only dates the marker of a gap.
    const QDateTime now = FBacklog.Gap() > 0 ? FEnvironment.Clock->Now() : QDateTime();
    if (!FBacklog.Add(Text, now, OwnLinesPage())) {
        if (FView)
            FView->ShowDroppedBytes(FBacklog.Gap());
        return;
    }
    // Within a delivery the lines wait for its end and go out in one append.
    if (FDeliveries == 0)
        FlushPendingLog();
}

bool TCEngine::LogSyncDue() const {
    const std::int64_t since = FEnvironment.Clock->NowMs() - FLastLogSyncMs;
    // A clock set back must not hold the sync off until it has caught up.
    return since >= LogSyncInterval || since < 0;
}

bool TCEngine::CheckRemovedLog() {
    if (!FLogHandle.IsOpen() || !FEnvironment.Files->IsDeleted(FLogHandle))
        return false;
    // What went in since the last look went with the file: it was written once, and is never
    // written again (a reader of the log would get it twice). What comes next goes into a
    // new file of its name.
    FLogHandle.Close();
    FLogUnsynced = false;
    FLogSyncTimer.stop();
    if (FView) {
        FView->ShowLogNotice(EngineTexts::tr("Log-файл \"%1\" удалён во время записи; дальше "
                                             "запись идёт в новый файл с тем же именем.")
                                 .arg(VisibleFileName(GetLogFileName())));
    }
    return true;
}

void TCEngine::LogSyncTimerTick() {
    if (!FIdle) {
        FLogSyncTimer.start();
        return;
    }
    if (!FLogHandle.IsOpen())
        return;
    if (CheckRemovedLog()) {
        // The new file is there at once, for a reader waiting for its name.
        if (ReopenLogFile())
            FlushPendingLog();
        return;
    }
    SyncLog();
}

void TCEngine::SyncLog() {
    FLastLogSyncMs = FEnvironment.Clock->NowMs();
    FLogSyncTimer.stop();
    if (!std::exchange(FLogUnsynced, false) || !FLogHandle.IsOpen())
        return;
    if (const int error = FEnvironment.Files->SyncData(FLogHandle)) {
        // What the file took may be lost yet: said as a failed write is.
        FSyncFailing = true;
        ReportWriteFailure(error);
        return;
    }
    if (std::exchange(FSyncFailing, false))
        WritingRecovered();
}

void TCEngine::WrittenToLog() {
    FLogUnsynced = true;
    if (!FLogSyncTimer.isActive())
        FLogSyncTimer.start();
}

void TCEngine::WritingRecovered() {
    if (!FWriteFailing || FSyncFailing || !FBacklog.IsEmpty() || FBacklog.Gap() > 0 ||
        !FLogHead.isEmpty())
        return;
    FWriteFailing = false;
    if (FView) {
        FView->ShowLogWriteFailure({});
        FView->ShowDroppedBytes(0);
    }
}

void TCEngine::FlushPendingLog() {
    if (FBacklog.IsEmpty() && FBacklog.Gap() == 0 && (FLogHead.isEmpty() || !FLogHandle.IsOpen()))
        return;
    // Stopped, the text waits for the file of the next start, and the failure it met stays
    // shown with its own reason.
    if (FState == TRecordState::rsStopped && !FLogHandle.IsOpen())
        return;
    FileSystem& files = *FEnvironment.Files;
    // Looked at once a second, not per line: at most that second's lines go with a removed
    // file.
    const bool syncDue = LogSyncDue();
    if (syncDue)
        CheckRemovedLog();
    if (!FLogHandle.IsOpen() && !ReopenLogFile()) {
        ReportWriteFailure(FLastOpenError);
        return;
    }
    if (!WriteLogHead())
        return;
    for (;;) {
        const QByteArray& text = FBacklog.Text();
        if (!text.isEmpty()) {
            const WriteResult result = files.Append(FLogHandle, text.constData(), text.size());
            if (result.Written > 0)
                WrittenToLog();
            FBacklog.Written(qsizetype(result.Written));
            if (!result.Ok()) {
                ReportWriteFailure(result.Error);
                return;
            }
        }
        if (FBacklog.Gap() == 0)
            break;
        // All that was kept is in the file: the count of what was dropped follows it.
        FBacklog.CloseGap(FEnvironment.Clock->Now(), OwnLinesPage());
    }
    ForgetWrittenLoss();
    // A flood is synced once a second, not once a chunk; the timer takes a burst's end.
    if (syncDue)
        SyncLog();
    WritingRecovered();
}

bool TCEngine::ReopenLogFile() {
    // Only a recording has a log to go back to; a stopped engine keeps the text for the
    // file of the next start.
    if (FState == TRecordState::rsStopped || FLogBaseName.isEmpty())
        return false;
    FLogHandle = OpenLogFile();
    return FLogHandle.IsOpen();
}

void TCEngine::MakeLogFolder() {
    const QString folder = FolderOf(FLogBaseName);
    if (!folder.isEmpty() && !FEnvironment.Files->DirectoryExists(folder) &&
        FEnvironment.Files->CreateDirectory(folder) == 0)
        SyncFolder(FolderOf(folder.chopped(1)));
}

void TCEngine::SyncFolder(const QString& folder) {
    if (const int error =
            FEnvironment.Files->SyncFolder(folder.isEmpty() ? QStringLiteral(".") : folder))
        ReportWriteFailure(error);
}

void TCEngine::ReportWriteFailure(int error) {
    FWriteFailing = true;
    FLastWriteError = error;
    if (FView) {
        FView->ShowLogWriteFailure(
            EngineTexts::tr("Ошибка записи log-файла \"%1\": %2")
                .arg(GetLogFileName(), FileErrorText(GetLogFileName(), error)));
    }
}

void TCEngine::CloseLogFile() {
    if (!FLogHandle.IsOpen())
        return;
    FlushPendingLog();
    // Everything written is on the disk before the file is let go; a removed one is said.
    if (!CheckRemovedLog())
        SyncLog();
    KeepDayFigures(false);
    FLogHandle.Close();
    FLogHead.clear();
    FLogUnsynced = false;
    FLogSyncTimer.stop();
}

void TCEngine::RolloverTimerTick() {
    if (FIdle) {
        FlushPendingLog();
        // A crash or a power cut leaves the next run at most this minute's bytes to count.
        KeepDayFigures(true);
    }
    // The zone's rules may have changed since the day was last looked up.
    FToday.Forget();
    if (!SameDay(Today(), FLogDate))
        RolloverLog();
}

void TCEngine::RolloverLog() {
    if (!FIdle)
        return;
    FLogDate = Today();
    // Each day's file holds whole lines.
    const bool crHeld = FLineOpen && FHeldLineEnd.endsWith('\r');
    EndOpenLine();
    FLineFeedDue = crHeld;
    // The new day's file comes whatever happens to the copy of the old day's memo.
    QString copyError;
    try {
        SaveDoubleLog();
    } catch (const std::exception& error) {
        copyError = ErrorText(error);
    }
    // Today's figures start again from nothing, whether or not data comes.
    if (FView)
        FView->ShowDayFigures(DayFigures());
    const QString name = BuildLogName();
    // A recording also gets a file when the old day's would not open.
    if (FState != TRecordState::rsStopped)
        SetLogName(name);
    else
        FLogBaseName = name;
    ShowState();
    if (!copyError.isEmpty() && FView)
        FView->ReportError(copyError);
}

bool TCEngine::CopyWanted() const {
    return FView && FEnvironment.Log.DoubleLog && !FLogBaseName.isEmpty();
}

void TCEngine::SaveDoubleLog() {
    // The memo is cleared also when the copy fails: its text waits in the day's copy.
    const auto clearMemo = qScopeGuard([this] {
        if (FView)
            FView->ClearMemo();
    });
    if (CopyWanted()) {
        // The file holds the day up to the memo's first line, from this run and earlier ones.
        const ReplaceResult added = AddToCopy(FView->MemoText());
        if (!added.Ok()) {
            throw EFileError(CannotCreateFileText(GetTxtFileName(), added.Reason));
        }
    }
    FSaveCounter = 1;
}

void TCEngine::MemoLinesLeft(const QByteArray& lines) {
    if (!CopyWanted())
        return;
    const bool failing = FCopyFailing;
    const ReplaceResult added = AddToCopy(lines);
    // Once for each time the file stops taking them; they wait for the next try meanwhile.
    if (!added.Ok() && !failing) {
        FView->ReportError(CannotCreateFileText(GetTxtFileName(), added.Reason));
    }
}

ReplaceResult TCEngine::AddToCopy(const QByteArray& bytes) {
    const std::int64_t droppedBefore = FDayCopy.Dropped();
    const ReplaceResult added = FDayCopy.Append(GetTxtFileName(), bytes);
    const std::int64_t dropped = FDayCopy.Dropped() - droppedBefore;
    // Said once for each time the copy stops taking text, not for every batch after.
    if (dropped > 0 && !std::exchange(FCopyLossShown, true)) {
        FView->ReportError(EngineTexts::tr("В копию \"%1\" не попало %2 байт: файл не принимал "
                                           "запись (в log-файле они есть).",
                                           nullptr, PluralCount(dropped))
                               .arg(VisibleFileName(FDayCopy.DroppedFrom()))
                               .arg(dropped));
    }
    FCopyFailing = !added.Ok();
    if (added.Ok())
        FCopyLossShown = false;
    return added;
}

void TCEngine::HandleHangupRequest() {
    // A request that arrives after a stop, or a second one for the same loss, changes nothing.
    if (FState == TRecordState::rsStopped || FPortLost || FDeviceAwaited != PortAbsence::None ||
        FStopping || !FComm)
        return;
    FComm->ClosePort();
    FPortLost = true;
    FReconnectTimer.start();
    PortLostChanged();
    ShowState();
}

void TCEngine::ReconnectTimerTick() {
    const bool awaited = FDeviceAwaited != PortAbsence::None;
    if ((!FPortLost && !awaited) || !FComm) {
        FReconnectTimer.stop();
        return;
    }
    bool opened = false;
    // The user may be away for days: a failed attempt is simply tried again, without a message.
    try {
        opened = FComm->OpenPort();
    } catch (const ECommsError& error) {
        // A device that has come but is held by another program, or the other way round.
        if (awaited && error.Absence() != PortAbsence::None && error.Absence() != FDeviceAwaited) {
            FDeviceAwaited = error.Absence();
            ShowState();
        }
    } catch (const std::exception&) {
    }
    if (!opened) {
        FComm->ClosePort();
        return;
    }
    FReconnectTimer.stop();
    if (awaited) {
        FDeviceAwaited = PortAbsence::None;
        DeviceAwaitedChanged();
    } else {
        FPortLost = false;
        PortLostChanged();
    }
    ShowState();
}

QDate TCEngine::Today() const {
    return FToday.Today();
}

} // namespace ostrel
