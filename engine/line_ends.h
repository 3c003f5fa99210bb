#pragma once

#include <QByteArray>

namespace ostrel {

// What ends a received line, for the time stamps, the figures and the count of the day's
// file alike: CR LF, a lone LF or a lone CR, one line end each.

// The first CR or LF at or after `from`; `end` when there is none.
const char* FindLineEnd(const char* from, const char* end);

// The size of the line end that starts at `at` (a CR or an LF before `end`): 2 for CR LF,
// else 1. A CR that is the last byte is a line end of its own; a reader that may get its LF
// with the next bytes holds it back until then.
inline qsizetype LineEndSize(const char* at, const char* end) {
    return *at == '\r' && at + 1 != end && at[1] == '\n' ? 2 : 1;
}

// The line ends in the bytes.
qsizetype CountLineEnds(const char* data, qsizetype size);
inline qsizetype CountLineEnds(const QByteArray& text) {
    return CountLineEnds(text.constData(), text.size());
}

} // namespace ostrel
