#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace ostrel::bench {

inline constexpr int RecordWidth = 78; // printable characters, then CR LF

// Call-detail lines as an exchange prints them, each of fixed width.
struct CallRecords {
    QByteArray Bytes;
    std::vector<qsizetype> LineEnds;       // offset just past each line's LF
    std::vector<std::int64_t> ContentEnds; // content bytes up to the end of each line
    qsizetype LineCount() const { return qsizetype(LineEnds.size()); }
};

// The same lines for the same count on every run.
CallRecords MakeCallRecords(qsizetype lineCount);

// How a received copy compares with what was sent, line breaks left out: the engine ends
// every chunk it receives with its own CR LF, so breaks may move but no other byte may.
struct Comparison {
    std::int64_t Lost = 0;             // content bytes sent that the copy lacks
    std::int64_t Surplus = 0;          // content bytes in the copy that were never sent
    std::int64_t FirstDifference = -1; // content offset of the first byte that differs
    std::int64_t ExtraBreaks = 0;      // LFs in the copy beyond those sent
    bool Intact() const { return Lost == 0 && Surplus == 0 && FirstDifference == -1; }
};

// The bytes other than CR and LF.
std::int64_t ContentSize(const char* data, qsizetype size);

Comparison Compare(const QByteArray& sent, const QByteArray& received);

} // namespace ostrel::bench
