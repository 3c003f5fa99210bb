#include "memo_wrap.h"

#include "text/code_page.h"

#include <algorithm>

namespace ostrel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int CellsOf(char c, int column) {
    return c == '\t' ? MemoTabCells - column % MemoTabCells : 1;
}

// Calls `onRow` for each row of `line`, in order.
template <typename OnRow>
void ForEachRow(const QByteArray& line, int columns, bool utf8, OnRow onRow) {
    columns = std::max(columns, 1);
    const qsizetype size = line.size();
    const char* bytes = line.constData();
    qsizetype begin = 0;
    for (;;) {
        int column = 0;
        qsizetype breakAfterBlank = -1;
        qsizetype i = begin;
        qsizetype end = -1;
        qsizetype next = -1;
        for (; i < size; i += CharSize(line, i, utf8)) {
            const char c = bytes[i];
            if (c == '\n') {
                end = i;
                next = i + 1;
                break;
            }
            const int cells = CellsOf(c, column);
            if (column + cells > columns && column > 0) {
                if (IsBlank(c)) {
                    while (i < size && IsBlank(bytes[i]))
                        ++i;
                    end = i;
                    next = i < size && bytes[i] == '\n' ? i + 1 : i;
                } else {
                    end = next = breakAfterBlank > begin ? breakAfterBlank : i;
                }
                break;
            }
            column += cells;
            if (IsBlank(c))
                breakAfterBlank = i + 1;
        }
        if (end < 0) {
            onRow(MemoRow{begin, size});
            return;
        }
        onRow(MemoRow{begin, end});
        // Blanks that hang at the edge end the line without a row of their own; after a LF
        // there is always one more row, empty perhaps, for the place after it.
        if (next == size && bytes[next - 1] != '\n')
            return;
        begin = next;
    }
}

} // namespace

qsizetype CharSize(const QByteArray& line, qsizetype at, bool utf8) {
    return utf8 ? Utf8CharLength(line.constData() + at, line.size() - at) : 1;
}

std::vector<MemoRow> WrapLine(const QByteArray& line, int columns, bool utf8) {
    std::vector<MemoRow> rows;
    ForEachRow(line, columns, utf8, [&rows](const MemoRow& row) { rows.push_back(row); });
    return rows;
}

int CountRows(const QByteArray& line, int columns, bool utf8) {
    int rows = 0;
    ForEachRow(line, columns, utf8, [&rows](const MemoRow&) { ++rows; });
    return rows;
}

int CellsBefore(const QByteArray& line, const MemoRow& row, qsizetype offset, bool utf8) {
    int column = 0;
    const qsizetype end = std::clamp(offset, row.Begin, row.End);
    for (qsizetype i = row.Begin; i < end; i += CharSize(line, i, utf8))
        column += CellsOf(line.at(i), column);
    return column;
}

qsizetype OffsetAtCell(const QByteArray& line, const MemoRow& row, double cell, bool utf8) {
    int column = 0;
    for (qsizetype i = row.Begin; i < row.End; i += CharSize(line, i, utf8)) {
        const int cells = CellsOf(line.at(i), column);
        if (cell < column + cells / 2.0)
            return i;
        column += cells;
    }
    return row.End;
}

std::size_t RowOf(const std::vector<MemoRow>& rows, qsizetype offset) {
    const auto after =
        std::upper_bound(rows.begin(), rows.end(), offset,
                         [](qsizetype value, const MemoRow& row) { return value < row.Begin; });
    return after == rows.begin() ? 0 : std::size_t(after - rows.begin() - 1);
}

} // namespace ostrel
