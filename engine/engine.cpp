#include "engine.h"

#include "engine/log_names.h"
#include "engine/misc.h"
#include "engine/time_stamps.h"
#include "platform/clock.h"
#include "platform/exception.h"
#include "serial/comms_error.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <cstring>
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

// QByteArray::count of a two-byte needle searches generically; this runs on every chunk.
qsizetype LineEndsIn(const QByteArray& text) {
    qsizetype ends = 0;
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    for (const char* at = begin; at != end;) {
        const auto* feed = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        if (!feed)
            break;
        if (feed != begin && feed[-1] == '\r')
            ++ends;
        at = feed + 1;
    }
    return ends;
}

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
    FRemovedCheckTimer.setSingleShot(true);
    FRemovedCheckTimer.setInterval(RemovedLogCheckInterval);
    QObject::connect(&FRemovedCheckTimer, &QTimer::timeout, [this] { RemovedLogCheckTick(); });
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
    const auto column = std::size_t(Command);
    return column < std::size(Transitions[0]) && Transitions[std::size_t(FState)][column];
}

void TCEngine::ChangeState(TRecordCommand Command, TStartOrigin Origin) {
    if (TargetState(Command) == FState || !CanChangeState(Command))
        return;
    bool succeeded = true;
    if (Command == TRecordCommand::rcStop)
        StopRecording();
    else if (Command == TRecordCommand::rcPause)
        EndOpenLine(); // what comes while paused is dropped: the line cannot go on
    else if (Command == TRecordCommand::rcStart)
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
    const bool continuing = FLineOpen;
    const QByteArray held = continuing ? std::exchange(FHeldLineEnd, {}) : QByteArray();
    // The whole block by its length: a zero byte is data like any other. One copy, with
    // room for the line end.
    FReceivedText = QByteArray();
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
        FFigures.Recorded(BufferLength, LineEndsIn(FReceivedText) + (lineGoesOn ? 0 : 1), Today(),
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
    if (!std::exchange(FLineOpen, false))
        return;
    // Our line end stands for the ones the line ended with.
    FHeldLineEnd.clear();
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
    return FEnvironment.Files->CreateNewFile(FileName, &error);
}

FileHandle TCEngine::OpenLogFile() {
    MakeLogFolder();
    const QString fileName = GetLogFileName();
    EnsureLogFile(fileName);
    int error = 0;
    FileHandle file = FEnvironment.Files->OpenForAppend(fileName, &error);
    FLastOpenError = error;
    return file;
}

void TCEngine::WriteLog(const QByteArray& Text) {
    // Text the file refuses waits here and goes out ahead of the next line; while lines are
    // being dropped, the file gets a try to take the kept text before this one is dropped too.
    if (FBacklog.Gap() > 0 || !FBacklog.Fits(Text.size()))
        FlushPendingLog();
    // The time only dates the marker of a gap.
    const QDateTime now = FBacklog.Gap() > 0 ? FEnvironment.Clock->Now() : QDateTime();
    if (!FBacklog.Add(Text, now)) {
        if (FView)
            FView->ShowDroppedBytes(FBacklog.Gap());
        return;
    }
    // Within a delivery the lines wait for its end and go out in one append.
    if (FDeliveries == 0)
        FlushPendingLog();
}

bool TCEngine::RemovedLogCheckDue() const {
    return !FSinceRemovedCheck.isValid() ||
           FSinceRemovedCheck.hasExpired(RemovedLogCheckInterval) ||
           FUncheckedSize >= RemovedLogCheckBytes;
}

void TCEngine::CheckRemovedLog() {
    FSinceRemovedCheck.start();
    FRemovedCheckTimer.stop();
    const QByteArrayList written = std::exchange(FUnchecked, {});
    FUncheckedSize = 0;
    if (!FEnvironment.Files->IsDeleted(FLogHandle))
        return;
    // A log removed while open swallows what is written to it: what went in since the last
    // look goes again, ahead of the rest, into a new file of its name.
    FBacklog.PutBack(written.join());
    FLogHandle.Close();
}

void TCEngine::RemovedLogCheckTick() {
    if (!FIdle || !FLogHandle.IsOpen()) {
        if (FUncheckedSize > 0)
            FRemovedCheckTimer.start();
        return;
    }
    CheckRemovedLog();
    FlushPendingLog();
}

void TCEngine::FlushPendingLog() {
    if (FBacklog.IsEmpty() && FBacklog.Gap() == 0)
        return;
    // Stopped, the text waits for the file of the next start, and the failure it met stays
    // shown with its own reason.
    if (FState == TRecordState::rsStopped && !FLogHandle.IsOpen())
        return;
    FileSystem& files = *FEnvironment.Files;
    if (FLogHandle.IsOpen() && RemovedLogCheckDue())
        CheckRemovedLog();
    if (!FLogHandle.IsOpen() && !ReopenLogFile()) {
        ReportWriteFailure(FLastOpenError);
        return;
    }
    for (;;) {
        const QByteArray& text = FBacklog.Text();
        if (!text.isEmpty()) {
            const WriteResult result = files.Append(FLogHandle, text.constData(), text.size());
            if (result.Written > 0) {
                FUnchecked.push_back(
                    result.Written == text.size() ? text : text.first(qsizetype(result.Written)));
                FUncheckedSize += qsizetype(result.Written);
                if (!FRemovedCheckTimer.isActive())
                    FRemovedCheckTimer.start();
            }
            FBacklog.Written(qsizetype(result.Written));
            if (!result.Ok()) {
                ReportWriteFailure(result.Error);
                return;
            }
        }
        if (FBacklog.Gap() == 0)
            break;
        // All that was kept is in the file: the count of what was dropped follows it.
        FBacklog.CloseGap(FEnvironment.Clock->Now());
    }
    if (FWriteFailing) {
        FWriteFailing = false;
        if (FView) {
            FView->ShowLogWriteFailure({});
            FView->ShowDroppedBytes(0);
        }
    }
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
    if (!folder.isEmpty() && !FEnvironment.Files->DirectoryExists(folder))
        FEnvironment.Files->CreateDirectory(folder);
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
    // The last look for a removal: what the file swallowed is kept for the next one.
    CheckRemovedLog();
    FlushPendingLog();
    if (FLogHandle.IsOpen())
        CheckRemovedLog();
    FLogHandle.Close();
    FUnchecked.clear();
    FUncheckedSize = 0;
}

void TCEngine::RolloverTimerTick() {
    if (FIdle)
        FlushPendingLog();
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
    EndOpenLine();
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
