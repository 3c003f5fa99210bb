// The silent-line alarm, its command and the event lines of the log.
#include "engine.h"

#include "engine/log_backlog.h"
#include "engine/signal_texts.h"
#include "platform/clock.h"
#include "settings/setting_keys.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ostrel {

void TCEngine::SetUpSignals() {
    FSilenceTimer.setSingleShot(true);
    FSilenceTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FSilenceTimer, &QTimer::timeout, [this] { SilenceTimerTick(); });
    FSilence.SetOnAlarm([this](const QDateTime& since) { SilenceRaised(since); });
    FSilence.SetOnEnd([this](const QDateTime& since, const QDateTime& until, TSilenceEnd how) {
        SilenceEnded(since, until, how);
    });
    FAlarmCommand.SetOnFailure([this](const QString& message) {
        if (FView)
            FView->ShowAlarmCommandFailure(message);
    });
    SetSignalSettings(FEnvironment.Signals);
}

void TCEngine::SetSignalSettings(const SignalSettings& settings) {
    FEnvironment.Signals = settings;
    FAlarmCommand.SetCommandLine(settings.AlarmCommand);
    FSilence.SetMinutes(settings.SilenceMinutes);
    // The minutes may have gone to or from 0: a change from 0 to 5 while armed starts the timer,
    // and one back to 0 stops it.
    UpdateSilenceTimer();
}

// The silence is looked at only while someone waits for it, and only when the alarm may be
// due: an idle line wakes nobody every second.
void TCEngine::UpdateSilenceTimer() {
    const std::optional<std::int64_t> due = FSilence.MsUntilDue();
    if (due)
        FSilenceTimer.start(int(std::min<std::int64_t>(*due, SilenceRecheckMs)));
    else
        FSilenceTimer.stop();
}

void TCEngine::SilenceTimerTick() {
    FSilence.Tick();
    UpdateSilenceTimer();
}

void TCEngine::RecordStateChanged() {
    switch (FState) {
    case TRecordState::rsStopped:
        break;
    case TRecordState::rsPaused:
        FSilence.Disarm();
        MarkEvent(RecordingPausedMark());
        break;
    case TRecordState::rsResumed:
        MarkEvent(RecordingResumedMark(DayFigures().PauseBytes));
        FSilence.Arm();
        break;
    case TRecordState::rsStarted:
        MarkEvent(RecordingStartedMark(PortDescription()));
        if (FDeviceAwaited != PortAbsence::None)
            DeviceAwaitedChanged();
        FSilence.Arm();
        break;
    }
    UpdateSilenceTimer();
}

void TCEngine::RecordingStopping() {
    // A start that failed stops too: it never recorded, so nothing ends.
    if (FState == TRecordState::rsStopped)
        return;
    // While the log is still open: the alarm's end and the stop go into this run's file.
    FSilence.Disarm();
    UpdateSilenceTimer();
    MarkEvent(RecordingStoppedMark());
}

void TCEngine::DataArrived() {
    FSilence.DataArrived();
    // The timer waits on while bytes come: when it looks, the silence counts from the last.
    // Only a raised alarm that data ended has it stopped.
    if (!FSilenceTimer.isActive())
        UpdateSilenceTimer();
}

// FPortLost must already hold its new value, since it chooses between the two lines.
void TCEngine::PortLostChanged() {
    MarkEvent(FPortLost ? PortLostMark(PortDescription()) : PortBackMark(PortDescription()));
}

void TCEngine::DeviceAwaitedChanged() {
    MarkEvent(FDeviceAwaited == PortAbsence::None
                  ? DeviceOpenedMark(PortDescription())
                  : DeviceAwaitedMark(PortDescription(), FDeviceAwaited == PortAbsence::Busy));
}

void TCEngine::SilenceRaised(const QDateTime& since) {
    MarkEvent(SilenceMark(since));
    if (FView)
        FView->ShowLineSilentSince(since);
    // The command gets the event and the start of the silence; SilenceEnded adds the end as a
    // third value.
    FAlarmCommand.Run({QString::fromLatin1(SilentEvent), CommandTime(since)});
}

void TCEngine::SilenceEnded(const QDateTime& since, const QDateTime& until, TSilenceEnd how) {
    const bool dataBack = how == TSilenceEnd::DataBack;
    if (dataBack)
        MarkEvent(DataBackMark(since, until));
    if (FView) {
        if (dataBack)
            FView->ShowDataBack(since, until);
        // Clears the shown silence for a pause or stop too, where no return of data is announced.
        FView->ShowLineSilentSince(std::nullopt);
    }
    FAlarmCommand.Run({QString::fromLatin1(dataBack ? DataEvent : EndedEvent), CommandTime(since),
                       CommandTime(until)});
}

void TCEngine::MarkEvent(const QString& text) {
    if (!FEnvironment.Signals.LogEvents)
        return;
    FHeldMarks += MarkerLine(FEnvironment.Clock->Now(), text, OwnLinesPage());
    WriteHeldMarks();
}

void TCEngine::WriteHeldMarks() {
    if (FLines.LineOpen() || FHeldMarks.isEmpty())
        return;
    WriteLog(std::exchange(FHeldMarks, {}));
}

QString TCEngine::PortDescription() const {
    if (!FComm)
        return {};
    const QString name = PortName(int(FComm->CommPort()));
    const QString device = FEnvironment.PortDevice ? FEnvironment.PortDevice(name) : QString();
    // An unknown device falls back to the port's name; without a port the description is empty.
    return device.isEmpty() ? name : device;
}

} // namespace ostrel
