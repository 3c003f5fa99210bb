#pragma once

#include "controls/memo_search.h"
#include "text/code_page.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace ostrel {

// The part of the day's log a find looks through beside the memo: its lines up to `End`
// bytes (the whole file when negative), and past it on up to the line equal to `StopAt`
// (the memo's first line, when the memo let lines go: the program's own lines between make
// the byte count fall short), at most StopSlack bytes further.
struct DayLogRegion {
    static constexpr qint64 StopSlack = qint64(1) << 20;
    QString Path;
    qint64 End = -1;
    QByteArray StopAt;
};

// The start of a line of the log, and its number from 0. Lines end at LF, as grep and an
// editor count them; a CR before it is not the line's.
struct DayLogPlace {
    qint64 Offset = 0;
    qint64 Line = 0;
    bool operator==(const DayLogPlace&) const = default;
};

struct DayLogMatch {
    DayLogPlace At;
    DayLogPlace Next; // the line after it
    QByteArray Text;  // the line's bytes
};

// One search through the region, read a step at a time so that a day of 80 MB never holds
// up the window: forward, the first matching line from `from` on; backward, the last one
// that starts before `from` (the region's end when none).
class TDayLogScan {
public:
    static constexpr qint64 StepBytes = qint64(2) << 20;

    TDayLogScan(DayLogRegion region, MemoSearch search, TCodePage page, bool forward,
                std::optional<DayLogPlace> from);
    // Reads up to `bytes` more; true once the search is over.
    bool Step(qint64 bytes = StepBytes);
    bool Done() const { return FDone; }
    const std::optional<DayLogMatch>& Match() const { return FMatch; }
    // Why the log could not be read; empty when it was, or when it does not exist yet.
    const QString& Error() const { return FError; }

private:
    // False once the region ends.
    bool Line(const QByteArray& bytes, qint64 next);

    DayLogRegion FRegion;
    MemoSearch FSearch;
    TCodePage FPage;
    bool FForward;
    std::optional<DayLogPlace> FFrom;
    QFile FFile;
    DayLogPlace FAt;
    QByteArray FPending; // a line not ended yet by the bytes read so far
    bool FPastEnd = false;
    bool FDone = false;
    std::optional<DayLogMatch> FMatch;
    QString FError;
};

} // namespace ostrel
