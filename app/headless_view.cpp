#include "headless_view.h"

#include "engine/log_backlog.h"
#include "engine/signal_texts.h"
#include "engine/state_texts.h"
#include "platform/standard_error.h"

#include <QCoreApplication>

namespace ostrel {

namespace {

struct HeadlessTexts {
    Q_DECLARE_TR_FUNCTIONS(Headless)
};

} // namespace

HeadlessView::HeadlessView(bool doubleLog, TCopyLines::LinesLeft linesLeft)
    : FMemo(doubleLog, std::move(linesLeft)) {}

void HeadlessView::ShowDeviceAwaited(PortAbsence absence, const QString& device) {
    FDeviceAwaited = DeviceAwaitedText(absence, device);
}

void HeadlessView::ShowRecordState(TRecordState state, bool portLost) {
    const QString text = !FDeviceAwaited.isEmpty() ? FDeviceAwaited
                         : portLost                ? PortLostText()
                                                   : StateText(state);
    if (text != FShown) {
        const bool started = state == TRecordState::rsStarted && !portLost &&
                             FDeviceAwaited.isEmpty() && FStartDetail;
        // A lost port and a device awaited want looking at; the states are news.
        const bool trouble = portLost || !FDeviceAwaited.isEmpty();
        ReportOnStandardError(started ? text + QStringLiteral(": ") + FStartDetail() : text,
                              trouble ? ReportPriority::Warning : ReportPriority::Info);
    }
    FShown = text;
}

// Each failing line brings the message again; standard error gets it once.
void HeadlessView::ShowLogWriteFailure(const QString& message) {
    if (!message.isEmpty() && message != FFailure)
        ReportOnStandardError(message, ReportPriority::Error);
    else if (message.isEmpty() && !FFailure.isEmpty())
        ReportOnStandardError(HeadlessTexts::tr("Запись log-файла возобновлена"),
                              ReportPriority::Info);
    FFailure = message;
}

// Each dropped line brings a new count; standard error gets it each time it has doubled,
// and the last one once the log takes writes again.
void HeadlessView::ShowDroppedBytes(std::int64_t count) {
    if (count == 0) {
        if (FDropped > 0)
            ReportOnStandardError(
                HeadlessTexts::tr("%1 (отмечено в log-файле)").arg(LostBytesText(FDropped)),
                ReportPriority::Error);
        FDroppedShown = 0;
    } else if (count >= 2 * FDroppedShown) {
        ReportOnStandardError(LostBytesText(count), ReportPriority::Error);
        FDroppedShown = count;
    }
    FDropped = count;
}

void HeadlessView::ReportError(const QString& text) {
    ReportOnStandardError(text, ReportPriority::Error);
}

// The log was removed and is made again: the lines since the last look went with it.
void HeadlessView::ShowLogNotice(const QString& text) {
    ReportOnStandardError(text, ReportPriority::Warning);
}

void HeadlessView::ShowLineSilentSince(const std::optional<QDateTime>& since) {
    if (since)
        ReportOnStandardError(SilenceText(*since), ReportPriority::Warning);
}

void HeadlessView::ShowDataBack(const QDateTime& since, const QDateTime& until) {
    ReportOnStandardError(DataBackText(since, until), ReportPriority::Info);
}

void HeadlessView::ShowAlarmCommandFailure(const QString& message) {
    ReportOnStandardError(message, ReportPriority::Warning);
}

} // namespace ostrel
