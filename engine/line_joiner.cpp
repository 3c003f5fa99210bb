#include "line_joiner.h"

#include "engine/time_stamps.h"

#include <utility>

namespace ostrel {

bool LineJoiner::Join(QByteArrayView chunk, TChunkEnd end, const QByteArray& stamp) {
    // The CR of a line end came before midnight and its LF after: the old day's file has the
    // whole line end already.
    const bool lineFeedDue = std::exchange(FLineFeedDue, false) && end != TChunkEnd::Report;
    if (lineFeedDue && chunk.size() > 0 && chunk.front() == '\n') {
        chunk = chunk.sliced(1);
        if (chunk.isEmpty() && end == TChunkEnd::Quiet)
            return false;
    }
    FContinues = FLineOpen;
    FLineEndAdded = false;
    const QByteArray held = FContinues ? std::exchange(FHeldLineEnd, {}) : QByteArray();
    // The whole chunk by its length: a zero byte is data like any other. One copy, with
    // room for the line end.
    FText.resize(0);
    FText.reserve(held.size() + chunk.size() + 2);
    FText.append(held).append(chunk);
    // A chunk cut at its size is part of a record: its bytes go out as they came and the
    // line goes on with the next chunk. Only the line ends it ends with wait.
    FLineOpen = end == TChunkEnd::Full;
    const qsizetype kept = TrimmedSize(FText);
    if (FLineOpen)
        FHeldLineEnd = FText.sliced(kept);
    FText.truncate(kept);
    if (!stamp.isEmpty())
        FText = StampLineStarts(FText, stamp, FContinues);
    return true;
}

const QByteArray& LineJoiner::LogText() {
    if (!FLineOpen && !std::exchange(FLineEndAdded, true))
        FText.append("\r\n");
    return FText;
}

bool LineJoiner::EndLine(bool dayEnds) {
    const bool crHeld = FLineOpen && FHeldLineEnd.endsWith('\r');
    FLineFeedDue = dayEnds && crHeld;
    if (!std::exchange(FLineOpen, false))
        return false;
    FHeldLineEnd.clear();
    return true;
}

qsizetype LineJoiner::TrimmedSize(const QByteArray& text) {
    qsizetype kept = text.size();
    while (kept > 0 && (text[kept - 1] == '\r' || text[kept - 1] == '\n'))
        --kept;
    return kept;
}

} // namespace ostrel
