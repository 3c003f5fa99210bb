// What the user does to the memo's text: moving the cursor, selecting, typing, the clipboard.

#include "memo.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

// Each edit here ends in ReplaceSelection and each plain cursor move in Move, so repaint, caret
// blink and scrolling to the cursor are settled in those two. The selection is the span between
// FAnchor and FCursor, in either order, and is empty when they are equal. Deletes set the anchor
// first and then replace the span with nothing; inserts replace it with encoded pieces, one per
// line. The NextChar to RowEnd helpers only compute a position from the text and change no state,
// so a caller must hand their result to Move or DeleteUpTo.
enum class ByteKind { Blank, Word, Other };

// Classifies one byte, not one character, so the word moves can step bytewise. In UTF-8 each byte
// of a multi-byte character has the same kind, Word, and so a run boundary cannot fall inside a
// character.
ByteKind KindOf(char byte, TCodePage page) {
    if (byte == ' ' || byte == '\t')
        return ByteKind::Blank;
    // Plain char may be signed; without the cast a byte from 0x80 up could become a negative index
    // into the page's table.
    const auto value = static_cast<unsigned char>(byte);
    // The bytes of a UTF-8 character beyond ASCII are taken as a word's: mostly letters.
    if (!IsSingleByte(page) && value >= 0x80)
        return ByteKind::Word;
    const QChar c = CodePageChars(page)[value];
    return c.isLetterOrNumber() || c == u'_' ? ByteKind::Word : ByteKind::Other;
}

// Typed or pasted text in the data code page; any kind of line end breaks it.
std::vector<QByteArray> TypedPieces(const QString& text, TCodePage page) {
    std::vector<QByteArray> pieces;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            continue;
        pieces.push_back(EncodeText(page, text.mid(begin, i - begin)));
        // CR LF counts as one break: in "a\r\nb" the CR at 1 ends "a", the LF at 2 is skipped and
        // the next piece begins at 3. Without the skip an empty line would appear between them.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        begin = i + 1;
    }
    pieces.push_back(EncodeText(page, text.mid(begin)));
    return pieces;
}

} // namespace

// Move takes its position as it is, so one from outside is clamped to the text here first.
void TMemo::SetCursorPosition(MemoPosition at, bool select) {
    Move(FText.Clamp(at), select);
}

QString TMemo::SelectedText() const {
    return DecodeText(FCodePage, FText.Between(FAnchor, FCursor, "\n"));
}

// The anchor goes to the start and the cursor to the end, so the view scrolls to the end of the
// text.
void TMemo::SelectAll() {
    FAnchor = MemoPosition{};
    Move(FText.End(), true);
}

void TMemo::InsertText(const QString& text) {
    ReplaceSelection(TypedPieces(text, FCodePage));
}

void TMemo::DeleteSelection() {
    ReplaceSelection({});
}

// A delete key takes the selection, or else the text from the cursor up to `to`.
void TMemo::DeleteUpTo(MemoPosition to) {
    if (!HasSelection())
        FAnchor = to;
    DeleteSelection();
}

void TMemo::Cut() {
    // Without this return an empty cut would still run ReplaceSelection, which scrolls to the
    // cursor and forgets the wanted cell.
    if (!HasSelection())
        return;
    Copy();
    DeleteSelection();
}

void TMemo::Copy() const {
    // With nothing selected the clipboard keeps what it had.
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void TMemo::Paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text must leave the selection alone: InsertText of an empty string would
    // still delete it.
    if (!text.isEmpty())
        InsertText(text);
}

// Covers desktops with a second clipboard that holds the text selected last, as on X11. Callers
// offer it once a selection is made, not at every step of a drag.
void TMemo::OfferPrimarySelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

// An empty `pieces` means deletion only. The text and the row counts are changed in pairs, removal
// and then insertion, because each LinesReplaced describes the text as the step before it left it.
void TMemo::ReplaceSelection(std::vector<QByteArray> pieces) {
    // Public callers reach this without passing through event(), so the scroll bar is first
    // brought up to the lines already received, before the edit changes the row counts.
    CatchUpScrolling();
    const MemoPosition from = std::min(FCursor, FAnchor);
    const MemoPosition to = std::max(FCursor, FAnchor);
    if (from != to) {
        FText.Remove(from, to);
        LinesReplaced(from.Line, to.Line - from.Line + 1, 1);
    }
    // The count is taken before the pieces are moved away, as the vector's size cannot be relied
    // on afterwards.
    const auto inserted = qsizetype(pieces.size());
    const MemoPosition end = FText.Insert(from, std::move(pieces));
    if (inserted > 0)
        LinesReplaced(from.Line, 1, inserted);
    FCursor = FAnchor = end;
    FWantedCell = -1;
    // The scroll range must follow the new row count before the view is scrolled to the cursor,
    // which may stand on a row that has just been added.
    UpdateScrollBars();
    EnsureCursorVisible();
    RestartBlink();
    viewport()->update();
}

// With `select` the anchor stays behind and the selection stretches to `to`; without it both ends
// meet and the selection is gone. `to` must already be a valid position.
void TMemo::Move(MemoPosition to, bool select, bool keepCell) {
    FCursor = to;
    if (!select)
        FAnchor = to;
    if (!keepCell)
        FWantedCell = -1;
    EnsureCursorVisible();
    RestartBlink();
    viewport()->update();
}

// Up and down by screen rows, keeping to the cell the moves started from.
void TMemo::MoveRows(std::int64_t rows, bool select) {
    const ScreenPlace place = PlaceOf(FCursor);
    // The cell is remembered at the first of a series of vertical moves. From cell 40 through a
    // row of 5 cells the cursor stands at that row's end, and the next long row takes it back to
    // 40.
    if (FWantedCell < 0)
        FWantedCell = place.Cell;
    const int cell = FWantedCell;
    // A move past either end stops at the first or last row. The clamp needs at least one row in
    // total, or its upper limit would fall below 0.
    const std::int64_t row = std::clamp<std::int64_t>(place.Row + rows, 0, FRows.Total() - 1);
    Move(PositionAtRow(row, cell), select, true);
}

// The line break counts as one step: from the end of a line to offset 0 of the next. At the end of
// the text the position comes back unchanged.
MemoPosition TMemo::NextChar(MemoPosition at) const {
    const QByteArray& line = FText.Line(at.Line);
    if (at.Offset < line.size())
        return {at.Line, at.Offset + CharSize(line, at.Offset, FUtf8)};
    if (at.Line + 1 < FText.LineCount())
        return {at.Line + 1, 0};
    return at;
}

MemoPosition TMemo::PreviousChar(MemoPosition at) const {
    if (at.Offset > 0) {
        const QByteArray& line = FText.Line(at.Line);
        // Back over a whole UTF-8 character when the bytes before are one.
        for (qsizetype size = FUtf8 ? 4 : 1; size > 1; --size) {
            if (at.Offset >= size && CharSize(line, at.Offset - size, FUtf8) == size)
                return {at.Line, at.Offset - size};
        }
        return {at.Line, at.Offset - 1};
    }
    if (at.Line > 0)
        return {at.Line - 1, FText.Line(at.Line - 1).size()};
    return at;
}

// To the start of the next word, or of the next run of other characters.
MemoPosition TMemo::NextWord(MemoPosition at) const {
    const QByteArray& line = FText.Line(at.Line);
    if (at.Offset >= line.size())
        return NextChar(at);
    qsizetype offset = at.Offset;
    const ByteKind kind = KindOf(line.at(offset), FCodePage);
    if (kind != ByteKind::Blank) {
        while (offset < line.size() && KindOf(line.at(offset), FCodePage) == kind)
            ++offset;
    }
    while (offset < line.size() && KindOf(line.at(offset), FCodePage) == ByteKind::Blank)
        ++offset;
    return {at.Line, offset};
}

// Mirrors NextWord with blanks skipped first: in "ab  cd" the move from 4 passes the blanks to 2,
// then the word to 0. A line start goes to the end of the line before.
MemoPosition TMemo::PreviousWord(MemoPosition at) const {
    if (at.Offset == 0)
        return PreviousChar(at);
    const QByteArray& line = FText.Line(at.Line);
    qsizetype offset = at.Offset;
    while (offset > 0 && KindOf(line.at(offset - 1), FCodePage) == ByteKind::Blank)
        --offset;
    if (offset > 0) {
        const ByteKind kind = KindOf(line.at(offset - 1), FCodePage);
        while (offset > 0 && KindOf(line.at(offset - 1), FCodePage) == kind)
            --offset;
    }
    return {at.Line, offset};
}

// The line is wrapped afresh at the present width, so the answer is the start of the screen row
// and not of the whole line.
MemoPosition TMemo::RowStart(MemoPosition at) const {
    const std::vector<MemoRow> rows = WrapLine(FText.Line(at.Line), FColumns, FUtf8);
    return {at.Line, rows[RowOf(rows, at.Offset)].Begin};
}

// The end of a wrapped row would be the start of the next: the cursor stops before it.
MemoPosition TMemo::RowEnd(MemoPosition at) const {
    const std::vector<MemoRow> rows = WrapLine(FText.Line(at.Line), FColumns, FUtf8);
    const std::size_t row = RowOf(rows, at.Offset);
    const MemoRow& current = rows[row];
    // Two rows that touch share one offset, which belongs to the later row. For rows 0 to 80 and
    // 80 to 120 in a single-byte page, End from the first gives 79.
    const bool wrapped = row + 1 < rows.size() && rows[row + 1].Begin == current.End;
    if (wrapped && current.End > current.Begin)
        return PreviousChar({at.Line, current.End});
    return {at.Line, current.End};
}

void TMemo::SelectWordAt(MemoPosition at) {
    const QByteArray& line = FText.Line(at.Line);
    if (line.isEmpty()) {
        Move(at, false);
        return;
    }
    // A click past the text has the line's size as its offset, which is no byte; the last byte is
    // used instead. In "ab cd" offset 5 becomes 4 and the selection grows to 3 to 5. A click on
    // blanks selects the run of blanks.
    const qsizetype inside = std::min(at.Offset, line.size() - 1);
    const ByteKind kind = KindOf(line.at(inside), FCodePage);
    qsizetype begin = inside;
    qsizetype end = inside + 1;
    while (begin > 0 && KindOf(line.at(begin - 1), FCodePage) == kind)
        --begin;
    while (end < line.size() && KindOf(line.at(end), FCodePage) == kind)
        ++end;
    // The anchor is set before Move, which with `select` leaves it alone; the cursor ends up at
    // the word's end.
    FAnchor = {at.Line, begin};
    Move({at.Line, end}, true);
}

} // namespace ostrel
