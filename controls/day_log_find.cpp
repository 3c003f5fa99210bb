/*
 * Searches a day's log file for a text, one block of bytes per step. Step cuts the blocks into
 * lines and hands them to Line, which tracks the place in the file, decides where the region ends
 * and keeps the match. The caller repeats Step until it returns true, then reads the match or the
 * error.
 */
#include "day_log_find.h"

#include <utility>

namespace ostrel {

TDayLogScan::TDayLogScan(DayLogRegion region, MemoSearch search, TCodePage page, bool forward,
                         std::optional<DayLogPlace> from)
    : FRegion(std::move(region)), FSearch(std::move(search)), FPage(page), FForward(forward),
      FFrom(from), FFile(FRegion.Path) {
    // An empty search or a log not yet there is a finished scan without match or error.
    if (FSearch.Text.isEmpty() || !FFile.exists()) {
        FDone = true;
        return;
    }
    if (!FFile.open(QIODevice::ReadOnly)) {
        FError = FFile.errorString();
        FDone = true;
        return;
    }
    if (FRegion.End < 0)
        FRegion.End = FFile.size();
    // A backward scan still reads from the file's start, since it needs the last match before its
    // limit.
    if (FForward && FFrom) {
        FAt = *FFrom;
        FFile.seek(FAt.Offset);
    }
}

bool TDayLogScan::Step(qint64 bytes) {
    if (FDone)
        return true;
    const QByteArray chunk = FFile.read(bytes);
    if (chunk.isEmpty()) {
        if (FFile.error() != QFileDevice::NoError)
            FError = FFile.errorString();
        // The last line of the file, even without its line end.
        if (!FPending.isEmpty() && FError.isEmpty()) {
            QByteArray last = std::exchange(FPending, {});
            const qint64 next = FAt.Offset + last.size();
            if (last.endsWith('\r'))
                last.chop(1);
            Line(last, next);
        }
        FDone = true;
        return true;
    }
    qsizetype begin = 0;
    for (qsizetype end = chunk.indexOf('\n'); end >= 0; end = chunk.indexOf('\n', begin)) {
        QByteArray line = FPending.isEmpty()
                              ? chunk.mid(begin, end - begin)
                              : std::exchange(FPending, {}) + chunk.mid(begin, end - begin);
        // Taken before the CR is cut, plus 1 for the LF: "abc\r\n" at offset 10 gives 10 + 4 + 1 =
        // 15.
        const qint64 next = FAt.Offset + line.size() + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        begin = end + 1;
        if (!Line(line, next)) {
            FDone = true;
            return true;
        }
    }
    FPending += chunk.mid(begin);
    // A small log is searched in one step.
    if (FFile.atEnd())
        return Step(bytes);
    return false;
}

bool TDayLogScan::Line(const QByteArray& bytes, qint64 next) {
    const DayLogPlace at = FAt;
    FAt = {next, at.Line + 1};
    if (at.Offset >= FRegion.End) {
        // Past the end by bytes: on to the memo's first line, which is not the log's part.
        if (FRegion.StopAt.isEmpty() || bytes == FRegion.StopAt ||
            at.Offset >= FRegion.End + DayLogRegion::StopSlack)
            return false;
    }
    if (!FForward && FFrom && at.Offset >= FFrom->Offset)
        return false;
    if (MatchesInLine(bytes, FSearch, FPage).empty())
        return true;
    FMatch = DayLogMatch{at, FAt, bytes};
    // Forward, the first match ends the scan. Backward it goes on, and later matches replace this
    // one.
    return !FForward;
}

} // namespace ostrel
