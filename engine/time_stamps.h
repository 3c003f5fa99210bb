#pragma once

#include <QByteArray>

#include <cstdint>

namespace ostrel {

// The arrival time put before a received line: local time to the millisecond and a blank,
// "22.12.2026 10:15:03.250 ". ASCII, so it reads the same in every code page.
QByteArray TimeStampText(std::int64_t msSinceEpoch);
// Whether a line of the log starts with such a stamp (TimeStampSize bytes).
inline constexpr qsizetype TimeStampSize = 24;
bool StartsWithTimeStamp(const char* line, qsizetype size);

// `text` with `stamp` at the start of each line that begins in it: after every line end
// within it (line_ends.h: CR LF, a lone LF or a lone CR count as one each), and at its start
// unless `continuesLine`. A line end at the very end of `text` starts nothing yet.
QByteArray StampLineStarts(const QByteArray& text, const QByteArray& stamp, bool continuesLine);

} // namespace ostrel
