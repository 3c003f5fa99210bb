/*
 * Keeps one record of a headless recording's state and sends it to the service manager as a line
 * of text. Each engine call goes to the inner view first; those that change the record mostly end
 * in Update, or in UpdateSoon for the line count, and neither sends anything until Ready has run.
 * One timer pings the watchdog, the other gathers changes of the count. Whatever the notifier
 * answers passes through Tell, which reports the first failure.
 */
#include "service_status.h"

#include "desktop/service_notifier.h"
#include "engine/day_figures.h"
#include "engine/state_texts.h"
#include "platform/clock.h"
#include "platform/standard_error.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int LineCountDelayMs = 1000;

struct StatusTexts {
    Q_DECLARE_TR_FUNCTIONS(ServiceStatus)
};

QString Since(const QDateTime& time) {
    return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

// Joins the parts that apply, in a fixed order. Started with Where "A → B", 12 lines and no
// trouble gives "A → B; строк сегодня: 12"; while a device is awaited, its text takes the place of
// Where.
QString ServiceStatusText(const ServiceStatus& status) {
    QStringList parts;
    switch (status.State) {
    case TRecordState::rsStopped:
    case TRecordState::rsPaused:
        parts << StateText(status.State);
        break;
    case TRecordState::rsResumed:
    case TRecordState::rsStarted:
        // No line goes anywhere yet.
        if (status.DeviceAwaited.isEmpty())
            parts << status.Where;
        break;
    }
    parts << status.DeviceAwaited;
    parts << StatusTexts::tr("строк сегодня: %1").arg(status.LinesToday);
    if (status.PortLostSince)
        parts << StatusTexts::tr("нет связи с портом с %1").arg(Since(*status.PortLostSince));
    if (status.LineSilentSince)
        parts << StatusTexts::tr("линия молчит с %1").arg(Since(*status.LineSilentSince));
    if (!status.LogWriteFailure.isEmpty())
        parts << status.LogWriteFailure;
    // Where and DeviceAwaited are added without a check and may be empty; dropping empty parts
    // here keeps a stray "; " out of the line.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("; "));
}

ServiceStatusView::ServiceStatusView(EngineView& inner, const ServiceNotifier& notifier,
                                     const Clock& clock)
    : FInner(inner), FNotifier(notifier), FClock(clock) {
    // Counted in microseconds, while the timer takes milliseconds: 30000000 becomes 15000. The
    // lower bound of 1 matters because a zero interval would fire on every turn of the loop. An
    // interval of zero leaves the watchdog timer off.
    const auto interval = notifier.WatchdogInterval();
    if (interval.count() > 0) {
        // Half the interval, as systemd advises, so that one late ping is not yet fatal.
        FWatchdog.setInterval(int(std::clamp<std::int64_t>(interval.count() / 2000, 1, 1 << 30)));
        QObject::connect(&FWatchdog, &QTimer::timeout, [this] { Tell(FNotifier.WatchdogPing()); });
        FWatchdog.start();
    }
    FLineCount.setSingleShot(true);
    FLineCount.setInterval(LineCountDelayMs);
    QObject::connect(&FLineCount, &QTimer::timeout, [this] { Update(); });
}

// Changes made before this call were recorded but not sent, so the first status already holds
// them.
void ServiceStatusView::Ready() {
    FReady = true;
    if (FWhere)
        FStatus.Where = FWhere();
    Tell(FNotifier.Ready(ServiceStatusText(FStatus)));
}

// FReady stays set, so status lines still go out while the recording stops.
void ServiceStatusView::Stopping() {
    Tell(FNotifier.Stopping());
}

void ServiceStatusView::ShowLineSilentSince(const std::optional<QDateTime>& since) {
    FInner.ShowLineSilentSince(since);
    FStatus.LineSilentSince = since;
    Update();
}

void ServiceStatusView::ShowDataBack(const QDateTime& since, const QDateTime& until) {
    FInner.ShowDataBack(since, until);
}

void ServiceStatusView::ShowLogNotice(const QString& text) {
    FInner.ShowLogNotice(text);
}

void ServiceStatusView::ShowAlarmCommandFailure(const QString& message) {
    FInner.ShowAlarmCommandFailure(message);
}

void ServiceStatusView::Update() {
    // The status about to be sent carries the latest count, so a pending send for the count alone
    // is no longer needed.
    FLineCount.stop();
    // Before the start, READY carries the first status.
    if (!FReady)
        return;
    if (FWhere)
        FStatus.Where = FWhere();
    Tell(FNotifier.Status(ServiceStatusText(FStatus)));
}

void ServiceStatusView::UpdateSoon() {
    // A running timer is left alone: restarting it at each line would put the status off for as
    // long as lines keep coming. Changes at 0, 300 and 900 ms give one status at about 1000 ms.
    if (FReady && !FLineCount.isActive())
        FLineCount.start();
}

// A manager that cannot be told is said once; recording goes on regardless.
void ServiceStatusView::Tell(const QString& problem) {
    if (problem.isEmpty() || FNotifyFailed)
        return;
    // Never cleared, so later failures stay silent, while pings and statuses are still attempted.
    FNotifyFailed = true;
    // Without it the manager takes the service for hung and ends it.
    ReportOnStandardError(problem, ReportPriority::Error);
}

void ServiceStatusView::ShowRecordState(TRecordState state, bool portLost) {
    FInner.ShowRecordState(state, portLost);
    // The time of the first report of a loss is kept: lost at 10:00 and reported again at 10:05,
    // the line still says 10:00. Only a report with the port back clears it.
    if (portLost && !FStatus.PortLostSince)
        FStatus.PortLostSince = FClock.Now();
    else if (!portLost)
        FStatus.PortLostSince.reset();
    FStatus.State = state;
    Update();
}

void ServiceStatusView::ShowDeviceAwaited(PortAbsence absence, const QString& device) {
    FInner.ShowDeviceAwaited(absence, device);
    // Shown with the state that follows.
    FStatus.DeviceAwaited = DeviceAwaitedText(absence, device);
}

void ServiceStatusView::ShowLogFileName(const QString& name) {
    FInner.ShowLogFileName(name);
    // The name itself is not part of the line; a new one is the cue to ask FWhere again.
    if (name != FLogFileName) {
        FLogFileName = name;
        Update();
    }
}

void ServiceStatusView::AddMemoLine(const QByteArray& line) {
    FInner.AddMemoLine(line);
}

// The engine's own count: a chunk of the memo may hold many records.
void ServiceStatusView::ShowDayFigures(const TDayFigures& figures) {
    FInner.ShowDayFigures(figures);
    if (figures.LinesToday != FStatus.LinesToday) {
        FStatus.LinesToday = figures.LinesToday;
        UpdateSoon();
    }
}

void ServiceStatusView::ContinueMemoLine(const QByteArray& rest) {
    FInner.ContinueMemoLine(rest);
}

QByteArray ServiceStatusView::MemoText() const {
    return FInner.MemoText();
}

void ServiceStatusView::ClearMemo() {
    FInner.ClearMemo();
}

void ServiceStatusView::ShowLogWriteFailure(const QString& message) {
    FInner.ShowLogWriteFailure(message);
    // An empty message takes the failure out of the line; a repeated one sends nothing.
    if (message != FStatus.LogWriteFailure) {
        FStatus.LogWriteFailure = message;
        Update();
    }
}

void ServiceStatusView::ShowDroppedBytes(std::int64_t count) {
    FInner.ShowDroppedBytes(count);
}

void ServiceStatusView::ReportError(const QString& text) {
    FInner.ReportError(text);
}

} // namespace ostrel
