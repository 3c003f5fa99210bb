#include "line_ends.h"

namespace ostrel {

const char* FindLineEnd(const char* from, const char* end) {
    // Runs over every received byte, and over a whole day's file at a start: most bytes are
    // above CR, so one comparison passes them.
    for (; from != end; ++from) {
        const auto byte = static_cast<unsigned char>(*from);
        if (byte <= '\r' && (byte == '\r' || byte == '\n'))
            return from;
    }
    return end;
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
