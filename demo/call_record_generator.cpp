/*
 * Makes up call records from a seeded random engine and a clock that each call moves forward.
 * NextCall and NextPauseMs draw from the same engine, so a pause asked for between two calls
 * changes the calls that follow.
 */
#include "call_record_generator.h"

#include <array>
#include <cstdio>

namespace ostrel {

namespace {

constexpr std::array<int, 6> AreaCodes = {495, 499, 812, 343, 383, 861};

} // namespace

CallRecordGenerator::CallRecordGenerator(std::uint32_t seed, QDateTime start)
    : FRandom(seed), FClock(std::move(start)) {}

QByteArray CallRecordGenerator::NextCall() {
    const auto pick = [this](unsigned bound) { return unsigned(FRandom() % bound); };
    FClock = FClock.addSecs(20 + pick(400));
    const unsigned extension = 201 + pick(40);
    const unsigned trunk = 1 + pick(8);
    const bool outgoing = pick(3) != 0;
    char number[24];
    if (pick(8) == 0)
        std::snprintf(number, sizeof number, "%u", 201 + pick(40)); // an internal call
    else
        std::snprintf(number, sizeof number, "8%03d%07u", AreaCodes[pick(AreaCodes.size())],
                      pick(10000000));
    // One call in eight lasts 0 seconds, the others 5 to 904; 904 prints as 00:15:04.
    const unsigned seconds = pick(8) == 0 ? 0 : 5 + pick(900); // some calls go unanswered
    char line[96];
    // The returned length is the line's size only while the text fits: here 49 bytes with CR LF,
    // an outside number being 11 digits padded to 12.
    const int length = std::snprintf(
        line, sizeof line, "%s %u %02u %s %-12s %02u:%02u:%02u\r\n",
        FClock.toString(QStringLiteral("dd.MM.yy hh:mm")).toLatin1().constData(), extension, trunk,
        outgoing ? "OUT" : "IN ", number, seconds / 3600, seconds / 60 % 60, seconds % 60);
    return QByteArray(line, length);
}

int CallRecordGenerator::NextPauseMs(int averageMs) {
    if (averageMs <= 0)
        return 0;
    // An average of 1000 gives 500 to 1499.
    return averageMs / 2 + int(FRandom() % unsigned(averageMs));
}

} // namespace ostrel
