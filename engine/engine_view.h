#pragma once

#include "engine/day_figures.h"
#include "engine/record_state.h"
#include "ports/port_absence.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

// What the engine shows and reads in the main window. The engine reports states and events;
// the window words them.
class EngineView {
public:
    virtual ~EngineView() = default;

    // The recording's state, and whether its port is lost and being opened again; the loss
    // is shown instead of the state while it lasts.
    virtual void ShowRecordState(TRecordState state, bool portLost) = 0;
    virtual void ShowLogFileName(const QString& name) = 0; // status panel 3, no folder
    // Told before each ShowRecordState: the device a start nobody clicked waits for, because it
    // is missing or another program holds it; None once it has opened or the recording has
    // stopped. The wait is shown instead of the state while it lasts, as a lost port is.
    virtual void ShowDeviceAwaited(PortAbsence absence, const QString& device) {
        (void)absence;
        (void)device;
    }

    // Received bytes as they came; the window decodes them for display.
    virtual void AddMemoLine(const QByteArray& line) = 0;
    // More bytes of the line added last, which had not ended yet: they go on that line.
    virtual void ContinueMemoLine(const QByteArray& rest) = 0;
    // The memo's text encoded back to bytes, each line followed by CR LF.
    virtual QByteArray MemoText() const = 0;
    virtual void ClearMemo() = 0;

    // Non-empty while received lines cannot be written to the log; empty once they are
    // written again.
    virtual void ShowLogWriteFailure(const QString& message) = 0;
    // Received bytes dropped since the log last took writes, because the text kept for it
    // had reached its bound; 0 once the log takes writes again and the loss is marked in it.
    virtual void ShowDroppedBytes(std::int64_t count) = 0;
    // An error that ends nothing (a copy that could not be written, text a stop could not
    // write): shown to the user without holding up the engine, which goes on.
    virtual void ReportError(const QString& text) = 0;
    // Something that befell the log and needs no answer (it was removed while recording and
    // is made again): said once, never in a box that would wait for somebody.
    virtual void ShowLogNotice(const QString& text) = 0;

    // The silent-line alarm: since when recording has had no byte, once the set minutes have
    // passed; none once it has ended (data again, a pause or a stop).
    virtual void ShowLineSilentSince(const std::optional<QDateTime>& since) = 0;
    // Data came again after the silence from `since` to `until`; said once, just before the
    // silence is shown as ended.
    virtual void ShowDataBack(const QDateTime& since, const QDateTime& until) = 0;
    // The alarm's command did not start, failed or hung: told without holding anything up.
    virtual void ShowAlarmCommandFailure(const QString& message) = 0;
    // The figures of what has arrived, after each chunk; a view that shows none ignores them.
    virtual void ShowDayFigures(const TDayFigures& figures) { (void)figures; }
};

} // namespace ostrel
