/*
 * Builds a repeatable stream of fixed-width call lines, and compares a received copy of such a
 * stream with what was sent. The generator draws from one seeded random sequence and notes two
 * offsets for each line: its end in the raw bytes, and its end counted without CR and LF. Counting
 * and comparing share one test for a break byte, so content offsets agree on both sides even where
 * breaks were added or moved.
 */
#include "call_records.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

namespace ostrel::bench {

namespace {

constexpr std::array<int, 6> AreaCodes = {495, 499, 812, 343, 383, 861};

// A value below `bound`.
unsigned Pick(std::mt19937& random, unsigned bound) {
    // The bound must not be zero. Each call takes one draw from the generator, so an added or
    // removed call changes every value after it.
    return unsigned(random() % bound);
}

bool IsBreak(char byte) {
    return byte == '\r' || byte == '\n';
}

QByteArray ContentOf(const QByteArray& bytes) {
    QByteArray content;
    content.reserve(bytes.size());
    for (const char byte : bytes) {
        if (!IsBreak(byte))
            content.append(byte);
    }
    return content;
}

// The dialled or calling number as the exchange prints it.
void FormatNumber(std::mt19937& random, bool outgoing, char* out, std::size_t size) {
    // An incoming call that draws kind 1 falls through to the last branch.
    const unsigned kind = Pick(random, 10);
    if (kind == 0) { // internal call
        std::snprintf(out, size, "%03u", 201 + Pick(random, 99));
    } else if (outgoing && kind == 1) { // international
        const unsigned country = 30 + Pick(random, 970);
        // 3 + 3 + 8 digits make 14, the longest of the three forms, which still fits the record's
        // 16-character field.
        std::snprintf(out, size, "810%03u%08u", country, Pick(random, 100000000));
    } else {
        const int area = AreaCodes[Pick(random, unsigned(AreaCodes.size()))];
        std::snprintf(out, size, "8%03d%07u", area, Pick(random, 10000000));
    }
}

} // namespace

CallRecords MakeCallRecords(qsizetype lineCount) {
    using namespace std::chrono;
    CallRecords records;
    records.Bytes.reserve(lineCount * (RecordWidth + 2));
    records.LineEnds.reserve(std::size_t(lineCount));
    records.ContentEnds.reserve(std::size_t(lineCount));
    std::mt19937 random(20261222); // fixed: every run sends the same lines
    const sys_days firstDay = 2026y / December / 22;
    std::int64_t second = 8 * 3600; // the office opens at eight
    std::array<char, 128> number{};
    std::array<char, 160> line{};
    for (qsizetype i = 0; i < lineCount; ++i) {
        // Each call starts 1 to 40 seconds after the one before. The count runs on past midnight:
        // 90000 gives the second day at 01:00:00.
        second += 1 + Pick(random, 40);
        const year_month_day date{firstDay + days(second / 86400)};
        const auto daySecond = int(second % 86400);
        // One draw per statement: the order of draws must not depend on the compiler.
        const bool outgoing = Pick(random, 3) != 0;
        const unsigned extension = 201 + Pick(random, 99);
        const unsigned trunk = 1 + Pick(random, 16);
        FormatNumber(random, outgoing, number.data(), number.size());
        // Most calls are short; a few last most of an hour.
        const bool longCall = Pick(random, 8) == 0;
        const unsigned duration = Pick(random, longCall ? 3600 : 300);
        const unsigned ring = Pick(random, 60);
        // In hundredths: 90 seconds at a drawn rate of 200 a minute cost 300, printed as 3.00. An
        // incoming call skips the draw.
        const unsigned cost = outgoing ? duration * (1 + Pick(random, 250)) / 60 : 0;
        const unsigned account = Pick(random, 1000000);
        const int written = std::snprintf(
            line.data(), line.size(),
            "%02u.%02u.%02d %02d:%02d:%02d %03u %02u %c %-16s %02u:%02u:%02u %3u %5u.%02u %06u",
            unsigned(date.day()), unsigned(date.month()), int(date.year()) % 100, daySecond / 3600,
            daySecond / 60 % 60, daySecond % 60, extension, trunk, outgoing ? 'O' : 'I',
            number.data(), duration / 3600, duration / 60 % 60, duration % 60, ring, cost / 100,
            cost % 100, account);
        if (written < 0 || written > RecordWidth)
            throw std::logic_error("a call record is wider than its field");
        // The fields take 72 characters, so six spaces follow; the first one overwrites the
        // terminating NUL.
        std::fill(line.begin() + written, line.begin() + RecordWidth, ' ');
        records.Bytes.append(line.data(), RecordWidth);
        records.Bytes.append("\r\n", 2);
        records.LineEnds.push_back(records.Bytes.size());
        // The first line ends at 80 raw bytes but 78 content bytes, the second at 160 and 156.
        records.ContentEnds.push_back(std::int64_t(i + 1) * RecordWidth);
    }
    return records;
}

std::int64_t ContentSize(const char* data, qsizetype size) {
    return size - std::count_if(data, data + size, IsBreak);
}

Comparison Compare(const QByteArray& sent, const QByteArray& received) {
    const QByteArray sentContent = ContentOf(sent);
    const QByteArray receivedContent = ContentOf(received);
    Comparison result;
    // Only the lengths count here, so at most one of the two is above zero. A replaced byte shows
    // in FirstDifference alone.
    result.Lost = std::max<std::int64_t>(0, sentContent.size() - receivedContent.size());
    result.Surplus = std::max<std::int64_t>(0, receivedContent.size() - sentContent.size());
    const auto [sentAt, receivedAt] = std::mismatch(sentContent.begin(), sentContent.end(),
                                                    receivedContent.begin(), receivedContent.end());
    // If one side runs out first, it is a prefix of the other: the offset stays -1 and Lost or
    // Surplus tells the gap.
    if (sentAt != sentContent.end() && receivedAt != receivedContent.end())
        result.FirstDifference = sentAt - sentContent.begin();
    result.ExtraBreaks = received.count('\n') - sent.count('\n');
    return result;
}

} // namespace ostrel::bench
