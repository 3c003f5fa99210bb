#pragma once

#include "controls/memo_text.h"
#include "text/code_page.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

// What the find bar looks for in the memo: text as the user reads it.
struct MemoSearch {
    QString Text;
    Qt::CaseSensitivity Case = Qt::CaseInsensitive;
    bool operator==(const MemoSearch&) const = default;
};

struct MemoMatch {
    MemoPosition From;
    MemoPosition To;
    bool operator==(const MemoMatch&) const = default;
};

// Lines are searched as the memo shows them, decoded with its code page; positions and
// ranges are byte offsets in the line, at character starts.

// The first match after `from`, or with `forward` off the last match that ends before it,
// going round the end of the text once; none when the text holds no match. A match never
// spans a line break.
std::optional<MemoMatch> FindInMemo(const TMemoText& text, const MemoSearch& search,
                                    MemoPosition from, bool forward, TCodePage page);

// The byte ranges [first, second) of every match in one line, from its start, not overlapping.
using LineMatches = std::vector<std::pair<qsizetype, qsizetype>>;
LineMatches MatchesInLine(const QByteArray& line, const MemoSearch& search, TCodePage page);

} // namespace ostrel
