#include "memo_search.h"

#include "controls/memo.h"
#include "text/code_page.h"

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

// A line as the memo shows it, and the byte where each of its UTF-16 units starts.
struct DecodedLine {
    QString Text;
    std::vector<qsizetype> ByteOf; // empty where a unit's index is its byte offset

    qsizetype Offset(qsizetype index) const {
        return ByteOf.empty() ? index : ByteOf[std::size_t(index)];
    }
    // The first unit at `offset` or after it.
    qsizetype Index(qsizetype offset) const {
        if (ByteOf.empty())
            return offset;
        return std::lower_bound(ByteOf.begin(), ByteOf.end(), offset) - ByteOf.begin();
    }
};

DecodedLine Decode(TCodePage page, const QByteArray& bytes) {
    DecodedLine line{DecodeText(page, bytes), {}};
    if (IsSingleByte(page))
        return line;
    // UTF-8: a character of four bytes is two units, any other character or stray byte one.
    line.ByteOf.reserve(std::size_t(line.Text.size()) + 1);
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = Utf8CharLength(bytes.constData() + at, bytes.size() - at);
        line.ByteOf.push_back(at);
        if (length == 4)
            line.ByteOf.push_back(at);
        at += length;
    }
    if (qsizetype(line.ByteOf.size()) != line.Text.size()) {
        // The decoder split the bytes otherwise: decode them as the memo draws them.
        line.Text.clear();
        line.ByteOf.clear();
        for (qsizetype at = 0; at < bytes.size();) {
            const int length = Utf8CharLength(bytes.constData() + at, bytes.size() - at);
            const QString shown = DecodeText(page, bytes.mid(at, length));
            for (qsizetype unit = 0; unit < shown.size(); ++unit)
                line.ByteOf.push_back(at);
            line.Text += shown;
            at += length;
        }
    }
    line.ByteOf.push_back(bytes.size());
    return line;
}

} // namespace

std::optional<MemoMatch> FindInMemo(const TMemoText& text, const MemoSearch& search,
                                    MemoPosition from, bool forward, TCodePage page) {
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
        if (IsSingleByte(page) && bytes.size() < length)
            continue;
        const DecodedLine decoded = Decode(page, bytes);
        const qsizetype start = decoded.Index(from.Offset);
        const qsizetype at = step == 0
                                 ? IndexIn(decoded.Text, search, start, start, forward)
                                 : IndexIn(decoded.Text, search, 0, decoded.Text.size(), forward);
        if (at >= 0)
            return MemoMatch{{line, decoded.Offset(at)}, {line, decoded.Offset(at + length)}};
    }
    return std::nullopt;
}

LineMatches MatchesInLine(const QByteArray& line, const MemoSearch& search, TCodePage page) {
    LineMatches matches;
    if (search.Text.isEmpty() || (IsSingleByte(page) && line.size() < search.Text.size()))
        return matches;
    const DecodedLine decoded = Decode(page, line);
    const qsizetype length = search.Text.size();
    for (qsizetype at = decoded.Text.indexOf(search.Text, 0, search.Case); at >= 0;
         at = decoded.Text.indexOf(search.Text, at + length, search.Case))
        matches.emplace_back(decoded.Offset(at), decoded.Offset(at + length));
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
    const std::optional<MemoMatch> match = FindInMemo(FText, FHighlight, from, forward, FCodePage);
    if (!match)
        return false;
    SetCursorPosition(match->From);
    SetCursorPosition(match->To, true);
    return true;
}

void TMemo::PaintMatches(QPainter& painter, const QByteArray& line, const LineMatches& matches,
                         const MemoRow& row, int y) const {
    for (const auto& [begin, end] : matches) {
        if (end <= row.Begin || begin >= row.End)
            continue;
        const int left = CellsBefore(line, row, std::max(begin, row.Begin), FUtf8);
        const int right = CellsBefore(line, row, std::min(end, row.End), FUtf8);
        painter.fillRect(
            QRectF(SideMargin + left * FCellWidth, y, (right - left) * FCellWidth, FRowHeight),
            MatchColour());
    }
}

} // namespace ostrel
