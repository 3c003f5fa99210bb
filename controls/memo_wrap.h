#pragma once

#include "text/code_page.h"

#include <QByteArray>

#include <vector>

namespace ostrel {

// The memo's font is monospaced, so a line wraps by counting character cells: no layout of
// its own is kept for any line, and wrapping a day of lines anew at another width reads
// their bytes once.
inline constexpr int MemoTabCells = 8;

// One screen row of a line: its bytes from Begin up to End. A row broken by a lone LF ends
// before the LF; a row wrapped after blanks keeps them, drawn past the edge.
struct MemoRow {
    qsizetype Begin = 0;
    qsizetype End = 0;
};

// A line laid out in rows of at most `columns` cells, breaking after a blank where a word
// would not fit, and anywhere within a word longer than a row. An empty line is one row.
// With `utf8`, the bytes of a whole UTF-8 character share one cell and are never parted;
// otherwise each byte is a character.
std::vector<MemoRow> WrapLine(const QByteArray& line, int columns, bool utf8 = false);
int CountRows(const QByteArray& line, int columns, bool utf8 = false);

// Cells from the row's start up to `offset` within it; a tab reaches the next tab stop.
int CellsBefore(const QByteArray& line, const MemoRow& row, qsizetype offset, bool utf8 = false);
// The offset in the row whose boundary lies nearest the cell boundary `cell`.
qsizetype OffsetAtCell(const QByteArray& line, const MemoRow& row, double cell, bool utf8 = false);
// The bytes of the character at `at`: 1, or with `utf8` those of a whole UTF-8 character.
// Inline, and ASCII decided here: it runs for every byte a row is laid out from.
inline qsizetype CharSize(const QByteArray& line, qsizetype at, bool utf8) {
    const char* bytes = line.constData();
    if (!utf8 || static_cast<unsigned char>(bytes[at]) < 0x80)
        return 1;
    return Utf8CharLength(bytes + at, line.size() - at);
}
// The row of `rows` that holds `offset`: at a wrap, the offset starts the next row.
std::size_t RowOf(const std::vector<MemoRow>& rows, qsizetype offset);

} // namespace ostrel
