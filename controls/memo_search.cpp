#include "memo_search.h"

#include "controls/memo.h"
#include "platform/code_page.h"

#include <QPainter>

#include <algorithm>

namespace ostrel {

namespace {

// Behind the grey text on black, unlike the selection.
QColor MatchColour() {
    return {0x80, 0x60, 0x00};
}

// The first match in a decoded line that starts at `from` or after, or with `forward` off the
// last one that ends at `to` or before; -1 when there is none.
qsizetype IndexIn(const QString& line, const MemoSearch& search, qsizetype from, qsizetype to,
                  bool forward) {
    if (forward)
        return from > line.size() ? -1 : line.indexOf(search.Text, from, search.Case);
    const qsizetype lastStart = std::min(to, line.size()) - search.Text.size();
    return lastStart < 0 ? -1 : line.lastIndexOf(search.Text, lastStart, search.Case);
}

} // namespace

std::optional<MemoMatch> FindInMemo(const TMemoText& text, const MemoSearch& search,
                                    MemoPosition from, bool forward, MemoDecode decode) {
    if (search.Text.isEmpty())
        return std::nullopt;
    from = text.Clamp(from);
    const qsizetype count = text.LineCount();
    const qsizetype length = search.Text.size();
    // The start's line from the start, every other line, then the start's line whole: what
    // it holds on the other side of the start is found last.
    for (qsizetype step = 0; step <= count; ++step) {
        const qsizetype line =
            forward ? (from.Line + step) % count : ((from.Line - step) % count + count) % count;
        const QByteArray& bytes = text.Line(line);
        if (bytes.size() < length)
            continue;
        const QString decoded = decode(bytes);
        const qsizetype at = step == 0 ? IndexIn(decoded, search, from.Offset, from.Offset, forward)
                                       : IndexIn(decoded, search, 0, decoded.size(), forward);
        if (at >= 0)
            return MemoMatch{{line, at}, {line, at + length}};
    }
    return std::nullopt;
}

std::vector<std::pair<qsizetype, qsizetype>>
MatchesInLine(const QByteArray& line, const MemoSearch& search, MemoDecode decode) {
    std::vector<std::pair<qsizetype, qsizetype>> matches;
    if (search.Text.isEmpty() || line.size() < search.Text.size())
        return matches;
    const QString decoded = decode(line);
    const qsizetype length = search.Text.size();
    for (qsizetype at = decoded.indexOf(search.Text, 0, search.Case); at >= 0;
         at = decoded.indexOf(search.Text, at + length, search.Case))
        matches.emplace_back(at, at + length);
    return matches;
}

// --- the memo's part ---

void TMemo::SetHighlight(const MemoSearch& search) {
    if (search == FHighlight)
        return;
    FHighlight = search;
    viewport()->update();
}

bool TMemo::FindNext(bool forward) {
    // From the end of the selection, or backwards from its start, so a selected match is
    // passed over.
    const MemoPosition from = forward ? std::max(FCursor, FAnchor) : std::min(FCursor, FAnchor);
    const std::optional<MemoMatch> match =
        FindInMemo(FText, FHighlight, from, forward, &DecodeCp1251);
    if (!match)
        return false;
    SetCursorPosition(match->From);
    SetCursorPosition(match->To, true);
    return true;
}

void TMemo::PaintMatches(QPainter& painter, const QByteArray& line, const MemoRow& row,
                         int y) const {
    for (const auto& [begin, end] : MatchesInLine(line, FHighlight, &DecodeCp1251)) {
        if (end <= row.Begin || begin >= row.End)
            continue;
        const int left = CellsBefore(line, row, std::max(begin, row.Begin));
        const int right = CellsBefore(line, row, std::min(end, row.End));
        painter.fillRect(
            QRectF(SideMargin + left * FCellWidth, y, (right - left) * FCellWidth, FRowHeight),
            MatchColour());
    }
}

} // namespace ostrel
