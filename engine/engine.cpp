#include "engine.h"

#include "engine/line_ends.h"
#include "engine/log_names.h"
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
    CreateComm();
    SetUpSignals();
}

TCEngine::~TCEngine() {
    FreeComm();
}

LogWriterHooks TCEngine::WriterHooks() {
    return {
        .Recording = [this] { return FState != TRecordState::rsStopped; },
        .Busy = [this] { return !FIdle; },
        .LineOpen = [this] { return FLines.LineOpen(); },
        .Opened = [this](const FileHandle& file,
                         const QString& fileName) { ResumeDayFigures(file, fileName); },
        .Closing = [this] { KeepDayFigures(false); },
    };
}

void TCEngine::SetView(EngineView* view) {
    FView = view;
    FLog.SetView(view);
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
        FLog.Flush();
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
    if (!succeeded && FLog.LastOpenError() != 0) {
        throw EFileError(EngineTexts::tr("Не удаётся открыть log-файл \"%1\".\n%2")
                             .arg(VisibleFileName(GetLogFileName()),
                                  FileErrorText(GetLogFileName(), FLog.LastOpenError())));
    }
}

bool TCEngine::StartRecording(TStartOrigin Origin) {
    FLog.ForgetOpenError();
    if (FLog.IsOpen())
        return false;
    SetLogName(BuildLogName());
    if (!FLog.IsOpen())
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
    else
        FOpenedPort = FComm->CommPort();
    return opened;
}

void TCEngine::StopRecording() {
    FPortLost = false;
    FDeviceAwaited = PortAbsence::None;
    FOpenedPort.reset();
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
    FLog.Flush();
    CloseLogFile();
    FLog.ReportUnwrittenAtStop();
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
    // Not even the day is looked at for a quiet that ends no line.
    if (FLines.EndsNothing(BufferLength, End))
        return;
    CheckDay();
    // Until the chunk is written, no rollover and no sync comes between.
    FIdle = false;
    const auto idleAgain = qScopeGuard([this] { FIdle = true; });
    // The silent-line alarm hears of data; a report is the port's own.
    if (BufferLength > 0 && End != TChunkEnd::Report)
        DataArrived();
    if (!JoinChunk({static_cast<const char*>(Buffer), BufferLength}, End, ArrivedMs))
        return;
    ShowChunk();
    CountRecorded(BufferLength, End);
    WriteChunk();
}

bool TCEngine::JoinChunk(QByteArrayView chunk, TChunkEnd end, std::int64_t arrivedMs) {
    // A report never goes into a record that is still coming.
    if (end == TChunkEnd::Report)
        EndOpenLine();
    return FLines.Join(chunk, end, StampFor(arrivedMs));
}

QByteArray TCEngine::StampFor(std::int64_t arrivedMs) const {
    if (!FEnvironment.Log.TimeStamps)
        return {};
    return TimeStampText(arrivedMs != 0 ? arrivedMs : FEnvironment.Clock->NowMs());
}

void TCEngine::ShowChunk() {
    if (!FView)
        return;
    if (FLines.ContinuesLine())
        FView->ContinueMemoLine(FLines.MemoText());
    else
        FView->AddMemoLine(FLines.MemoText());
}

void TCEngine::CountRecorded(std::uint16_t arrived, TChunkEnd end) {
    if (end == TChunkEnd::Report)
        return;
    // The lines the chunk ends: those inside it, and its own unless it goes on.
    FFigures.Recorded(arrived, CountLineEnds(FLines.MemoText()) + (FLines.LineOpen() ? 0 : 1),
                      Today(), FEnvironment.Clock->NowMs());
    if (FView)
        FView->ShowDayFigures(DayFigures());
}

void TCEngine::WriteChunk() {
    if (const QByteArray& text = FLines.LogText(); !text.isEmpty())
        WriteLog(text);
    WriteHeldMarks();
}

void TCEngine::EndOpenLine(bool dayEnds) {
    if (!FLines.EndLine(dayEnds))
        return;
    FFigures.LineEnded();
    if (FView)
        FView->ShowDayFigures(DayFigures());
    WriteLog("\r\n");
    WriteHeldMarks();
}

QString TCEngine::BuildLogName() const {
    const LogSettings& log = FEnvironment.Log;
    return ComposeLogBaseName(log.Folder, log.Prefix, log.NameFormat, FEnvironment.Clock->Today());
}

void TCEngine::SetLogName(const QString& Name) {
    FLog.Open(Name);
}

QString TCEngine::GetLogFileName() const {
    return FLog.FileName();
}

QString TCEngine::GetTxtFileName() const {
    const QString& base = FLog.BaseName();
    return base.isEmpty() ? QString() : base + QStringLiteral(".txt");
}

bool TCEngine::EnsureLogFile(const QString& FileName) {
    return FLog.Ensure(FileName);
}

FileHandle TCEngine::OpenLogFile() {
    return FLog.OpenFile();
}

void TCEngine::WriteLog(const QByteArray& Text) {
    // Within a delivery the lines wait for its end and go out in one append.
    FLog.Write(Text, FDeliveries > 0);
}

void TCEngine::CloseLogFile() {
    FLog.Close();
}

void TCEngine::LogSyncTimerTick() {
    FLog.SyncTimerTick();
}

void TCEngine::HandleHangupRequest() {
    // A request that arrives after a stop, or a second one for the same loss, changes nothing.
    if (FState == TRecordState::rsStopped || FPortLost || FDeviceAwaited != PortAbsence::None ||
        FStopping || !FComm)
        return;
    FComm->ClosePort();
    FOpenedPort.reset();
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
    FOpenedPort = FComm->CommPort();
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
