// The day: the change to the next day's log, the day's copy of the memo and today's figures
// kept for the day's next run.
#include "engine.h"

#include "engine/log_names.h"
#include "engine/misc.h"
#include "errors/exception.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <utility>

namespace ostrel {

namespace {

struct EngineTexts {
    Q_DECLARE_TR_FUNCTIONS(Engine)
};

} // namespace

void TCEngine::CheckDay() {
    // A chunk goes to the file of the day it arrived on, also before the minute's check; the
    // chunks of one delivery were all waiting at once, so their day is looked up once.
    const bool dayKnown = FDeliveries > 0 && FDayChecked;
    if (FIdle && !dayKnown) {
        FDayChecked = FDeliveries > 0;
        if (!SameDay(Today(), FLogDate))
            RolloverLog();
    }
}

void TCEngine::RolloverTimerTick() {
    if (FIdle) {
        FLog.Flush();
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
    EndOpenLine(true);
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
        FLog.SetBaseName(name);
    ShowState();
    if (!copyError.isEmpty() && FView)
        FView->ReportError(copyError);
}

bool TCEngine::CopyWanted() const {
    return FView && FEnvironment.Log.DoubleLog && !FLog.BaseName().isEmpty();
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
    if (!FLog.IsOpen() || GetLogFileName() != FFiguresLog || !FFigures.Counts(FFiguresDay))
        return;
    // The kept length must not hold a line or bytes that are counted and not in the log,
    // nor miss bytes that are: the next run counts what comes after it.
    if (whole && (FLines.LineOpen() || !FLog.AllWritten()))
        return;
    const TDayFigures figures = FFigures.Figures(FFiguresDay);
    const TDayCount count{figures.BytesToday, figures.LinesToday};
    if (FKeptFigures == count)
        return;
    try {
        FDayState.Keep(FLog.File(), FFiguresLog, FFiguresDay, count);
        FKeptFigures = count;
    } catch (const std::exception&) {
        // Not said: without it the next run counts the day's log instead.
    }
}

} // namespace ostrel
