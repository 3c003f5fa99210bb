#include "day_log_count.h"

#include "engine/line_ends.h"
#include "engine/time_stamps.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace ostrel {

namespace {

// The program's own lines: "--- dd.mm.yyyy hh:mm:ss Ostrel: <text> ---".
constexpr char MarkHead[] = "--- 00.00.0000 00:00:00 Ostrel: ";
constexpr qsizetype MarkHeadSize = sizeof(MarkHead) - 1;
constexpr char MarkTail[] = " ---";
constexpr qsizetype MarkTailSize = sizeof(MarkTail) - 1;
// What a line-error report starts with.
constexpr char ReportHead[] = "Comm Event: ";
constexpr qsizetype ReportHeadSize = sizeof(ReportHead) - 1;
// Enough of a line's start to tell these apart, after a time stamp.
constexpr qsizetype HeadRoom = TimeStampSize + std::max(MarkHeadSize, ReportHeadSize);

// Lines come in blocks; a line may be longer than a block (a record of full chunks), so only
// its start, its last bytes and its length are kept.
class TLineTally {
public:
    void Feed(const char* data, qsizetype size) {
        const char* at = data;
        const char* const end = data + size;
        if (std::exchange(FCrHeld, false)) {
            // The CR that ended the last block, with its LF if that starts this one.
            const bool lineFeed = at != end && *at == '\n';
            EndLine(lineFeed ? 2 : 1);
            at += lineFeed ? 1 : 0;
        }
        while (at != end) {
            const char* const lineEnd = FindLineEnd(at, end);
            Take(at, lineEnd - at);
            if (lineEnd == end)
                break;
            if (*lineEnd == '\r' && lineEnd + 1 == end) {
                FCrHeld = true;
                break;
            }
            const qsizetype endSize = LineEndSize(lineEnd, end);
            EndLine(endSize);
            at = lineEnd + endSize;
        }
    }

    TDayCount Finish() {
        if (std::exchange(FCrHeld, false))
            EndLine(1);
        else if (FLength > 0)
            EndLine(0);
        return FCount;
    }

private:
    void Take(const char* data, qsizetype size) {
        if (FHead.size() < HeadRoom)
            FHead.append(data, std::min(size, HeadRoom - FHead.size()));
        // The last bytes before the line end, for the mark's tail.
        if (size >= MarkTailSize) {
            std::memcpy(FTail, data + size - MarkTailSize, MarkTailSize);
        } else {
            std::memmove(FTail, FTail + size, std::size_t(MarkTailSize - size));
            std::memcpy(FTail + MarkTailSize - size, data, std::size_t(size));
        }
        FLength += size;
    }

    bool IsOwnLine() const {
        const bool stamped = StartsWithTimeStamp(FHead.constData(), FHead.size());
        const QByteArray text = stamped ? FHead.sliced(TimeStampSize) : FHead;
        if (text.startsWith(ReportHead))
            return true;
        if (stamped || FLength < MarkHeadSize + MarkTailSize ||
            std::memcmp(FTail, MarkTail, MarkTailSize) != 0)
            return false;
        for (qsizetype at = 0; at < MarkHeadSize; ++at) {
            const char byte = text[at];
            if (MarkHead[at] == '0' ? byte < '0' || byte > '9' : byte != MarkHead[at])
                return false;
        }
        return true;
    }

    void EndLine(qsizetype endSize) {
        if (!IsOwnLine()) {
            ++FCount.Lines;
            const bool stamped = StartsWithTimeStamp(FHead.constData(), FHead.size());
            FCount.Bytes += FLength + endSize - (stamped ? TimeStampSize : 0);
        }
        FHead.clear();
        FLength = 0;
        std::memset(FTail, 0, sizeof FTail);
    }

    TDayCount FCount;
    QByteArray FHead;
    char FTail[MarkTailSize] = {};
    std::int64_t FLength = 0;
    bool FCrHeld = false;
};

} // namespace

std::optional<TDayCount> CountLoggedLines(int descriptor, std::int64_t from, std::int64_t to) {
    constexpr qsizetype BlockSize = 1 << 20;
    QByteArray block(BlockSize, Qt::Uninitialized);
    TLineTally tally;
    for (std::int64_t at = from; at < to;) {
        const ssize_t got = ::pread(descriptor, block.data(),
                                    std::size_t(std::min<std::int64_t>(BlockSize, to - at)), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // the file got shorter meanwhile
        tally.Feed(block.constData(), got);
        at += got;
    }
    return tally.Finish();
}

} // namespace ostrel
