#include "memo_wrap.h"

#include "text/code_page.h"

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// At column 5 a tab takes 3 cells, at column 8 a full 8.
int CellsOf(char c, int column) {
    return c == '\t' ? MemoTabCells - column % MemoTabCells : 1;
}

// Where a row that starts at `begin` ends, and where the next one starts; End -1 when the
// rest of the line is the row.
struct RowEnd {
    qsizetype End = -1;
    qsizetype Next = -1;
};

// The end of a row at its overflowing character `at`: after the blanks there, else after
// the last blank in the row, else at `at`, within a word longer than a row.
RowEnd BreakAt(const char* bytes, qsizetype size, qsizetype at, qsizetype breakAfterBlank,
               qsizetype begin) {
    if (IsBlank(bytes[at])) {
        while (at < size && IsBlank(bytes[at]))
            ++at;
        return {at, at < size && bytes[at] == '\n' ? at + 1 : at};
    }
    const qsizetype end = breakAfterBlank > begin ? breakAfterBlank : at;
    return {end, end};
}

// A character at a time; with `Utf8` a character may take more than one byte.
template <bool Utf8> RowEnd ScanRow(const QByteArray& line, qsizetype begin, int columns) {
    const qsizetype size = line.size();
    const char* bytes = line.constData();
    int column = 0;
    qsizetype breakAfterBlank = -1;
    for (qsizetype i = begin; i < size; i += Utf8 ? CharSize(line, i, true) : 1) {
        const char c = bytes[i];
        if (c == '\n')
            return {i, i + 1};
        const int cells = CellsOf(c, column);
        if (column + cells > columns && column > 0)
            return BreakAt(bytes, size, i, breakAfterBlank, begin);
        column += cells;
        if (IsBlank(c))
            breakAfterBlank = i + 1;
    }
    return {};
}

// A row of single-byte characters with no LF or tab among them: a byte is a cell, so the
// row's end is found by searching, not by stepping through it. False where the row has one.
bool FindPlainRow(const QByteArray& line, qsizetype begin, int columns, RowEnd& row) {
    const qsizetype size = line.size();
    const char* bytes = line.constData();
    const qsizetype limit = std::min(size, begin + columns);
    const auto length = std::size_t(limit - begin);
    if (std::memchr(bytes + begin, '\n', length) != nullptr ||
        std::memchr(bytes + begin, '\t', length) != nullptr)
        return false;
    if (limit == size) {
        row = {};
    } else if (bytes[limit] == '\n') {
        row = {limit, limit + 1};
    } else {
        const void* blank = memrchr(bytes + begin, ' ', length);
        const qsizetype breakAfterBlank =
            blank == nullptr ? -1 : static_cast<const char*>(blank) - bytes + 1;
        row = BreakAt(bytes, size, limit, breakAfterBlank, begin);
    }
    return true;
}

// Calls `onRow` for each row of `line`, in order. A single-byte code page takes no per-byte
// test of what a byte starts: the memo lays out every received line.
template <bool Utf8, typename OnRow>
void ForEachRowIn(const QByteArray& line, int columns, OnRow onRow) {
    columns = std::max(columns, 1);
    const qsizetype size = line.size();
    const char* bytes = line.constData();
    qsizetype begin = 0;
    for (;;) {
        RowEnd row;
        if (Utf8 || !FindPlainRow(line, begin, columns, row))
            row = ScanRow<Utf8>(line, begin, columns);
        if (row.End < 0) {
            onRow(MemoRow{begin, size});
            return;
        }
        onRow(MemoRow{begin, row.End});
        // Blanks that hang at the edge end the line without a row of their own; after a LF
        // there is always one more row, empty perhaps, for the place after it.
        if (row.Next == size && bytes[row.Next - 1] != '\n')
            return;
        begin = row.Next;
    }
}

template <typename OnRow>
void ForEachRow(const QByteArray& line, int columns, bool utf8, OnRow onRow) {
    if (utf8)
        ForEachRowIn<true>(line, columns, onRow);
    else
        ForEachRowIn<false>(line, columns, onRow);
}

} // namespace

std::vector<MemoRow> WrapLine(const QByteArray& line, int columns, bool utf8) {
    std::vector<MemoRow> rows;
    ForEachRow(line, columns, utf8, [&rows](const MemoRow& row) { rows.push_back(row); });
    return rows;
}

int CountRows(const QByteArray& line, int columns, bool utf8) {
    // Most received lines fit their row: no more bytes than cells, so no more characters,
    // and neither a LF nor a tab to widen or break them.
    const auto size = std::size_t(line.size());
    if (line.size() <= columns && std::memchr(line.constData(), '\n', size) == nullptr &&
        std::memchr(line.constData(), '\t', size) == nullptr)
        return 1;
    int rows = 0;
    ForEachRow(line, columns, utf8, [&rows](const MemoRow&) { ++rows; });
    return rows;
}

int CellsBefore(const QByteArray& line, const MemoRow& row, qsizetype offset, bool utf8) {
    int column = 0;
    // An offset outside the row counts as its nearer end.
    const qsizetype end = std::clamp(offset, row.Begin, row.End);
    for (qsizetype i = row.Begin; i < end; i += CharSize(line, i, utf8))
        column += CellsOf(line.at(i), column);
    return column;
}

qsizetype OffsetAtCell(const QByteArray& line, const MemoRow& row, double cell, bool utf8) {
    int column = 0;
    for (qsizetype i = row.Begin; i < row.End; i += CharSize(line, i, utf8)) {
        const int cells = CellsOf(line.at(i), column);
        // The middle of a character decides: for a tab at column 0, cell 3.9 gives the tab's own
        // offset, cell 4 the one after it.
        if (cell < column + cells / 2.0)
            return i;
        column += cells;
    }
    return row.End;
}

std::size_t RowOf(const std::vector<MemoRow>& rows, qsizetype offset) {
    // Needs rows in ascending order of Begin. With rows starting at 0, 4 and 9, offset 4 finds the
    // third row and steps back to the second.
    const auto after =
        std::upper_bound(rows.begin(), rows.end(), offset,
                         [](qsizetype value, const MemoRow& row) { return value < row.Begin; });
    return after == rows.begin() ? 0 : std::size_t(after - rows.begin() - 1);
}

} // namespace ostrel
