#include "line_ends.h"

#include <cstdint>
#include <cstring>

namespace ostrel {

namespace {

// Eight bytes at a time: a word with no byte at or below CR holds no line end, and most
// received words are such. Exact for a bound below 0x80: only a byte below it sets its top bit.
bool MayHoldLineEnd(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    return ((word - ones * ('\r' + 1)) & ~word & tops) != 0;
}

} // namespace

const char* FindLineEnd(const char* from, const char* end) {
    // Runs over every received byte, and over a whole day's file at a start.
    for (;;) {
        while (end - from >= qsizetype(sizeof(std::uint64_t))) {
            std::uint64_t word;
            std::memcpy(&word, from, sizeof word);
            if (MayHoldLineEnd(word))
                break;
            from += sizeof word;
        }
        // Byte by byte through the word that may hold one, or through the tail.
        const char* const stop =
            end - from > qsizetype(sizeof(std::uint64_t)) ? from + sizeof(std::uint64_t) : end;
        for (; from != stop; ++from) {
            const auto byte = static_cast<unsigned char>(*from);
            if (byte <= '\r' && (byte == '\r' || byte == '\n'))
                return from;
        }
        if (from == end)
            return end;
    }
}

qsizetype CountLineEnds(const char* data, qsizetype size) {
    qsizetype ends = 0;
    const char* const end = data + size;
    for (const char* at = FindLineEnd(data, end); at != end;
         at = FindLineEnd(at + LineEndSize(at, end), end))
        ++ends;
    return ends;
}

} // namespace ostrel
