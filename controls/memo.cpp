// The memo's text, its rows and where they are on screen.

#include "memo.h"

#include "platform/freed_memory.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ostrel {

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    FRows.Append(1);
    FontChanged();
}

void TMemo::AddLine(const QByteArray& bytes) {
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    const MemoPosition end = FText.End();
    const bool cursorAtEnd = FCursor == end;
    const bool anchorAtEnd = FAnchor == end;

    std::vector<QByteArray> pieces = SplitAtCrLf(bytes);
    // Text the user typed after the last line end is a line of its own.
    if (end.Offset > 0)
        pieces.insert(pieces.begin(), QByteArray());
    pieces.emplace_back();
    const auto added = qsizetype(pieces.size());
    FText.Insert(end, std::move(pieces));
    LinesReplaced(end.Line, 1, added);

    // A cursor at the end stays at the end, as typing goes on after the received lines.
    if (cursorAtEnd)
        FCursor = FText.End();
    if (anchorAtEnd)
        FAnchor = FText.End();
    FAdding = true;
    UpdateScrollBars();
    // Follow the new lines unless the user has scrolled back to read.
    if (following)
        bar->setValue(bar->maximum());
    FAdding = false;
    if (isVisible())
        RepaintSoon();
}

// A device pouring out lines would otherwise have the memo and its scroll bar drawn once
// for each chunk; the bar, drawn by the style, costs the most.
void TMemo::RepaintSoon() {
    if (FRepaint.isActive())
        return;
    verticalScrollBar()->setUpdatesEnabled(false);
    FRepaint.start(RepaintInterval, this);
}

QByteArray TMemo::Bytes() const {
    return FText.Bytes();
}

void TMemo::Clear() {
    FText.Clear();
    FRows.Assign({CountRows(FText.Line(0), FColumns)});
    FCursor = FAnchor = MemoPosition{};
    FWantedCell = -1;
    UpdateScrollBars();
    viewport()->update();
    ReleaseFreedMemory();
}

void TMemo::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FontChanged();
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Rewrap();
}

int TMemo::RowsInView() const {
    return std::max(1, (viewport()->height() - TopMargin) / FRowHeight);
}

// Wraps every line anew when the width holds another number of cells; the top line stays on
// top, and a memo following the newest line goes on following it.
void TMemo::Rewrap() {
    const int columns =
        std::max(1, int(std::floor((viewport()->width() - 2 * SideMargin) / FCellWidth)));
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    if (columns != FColumns) {
        const qsizetype topLine = FRows.LineAtRow(TopRow());
        FColumns = columns;
        std::vector<int> counts;
        counts.reserve(std::size_t(FText.LineCount()));
        for (qsizetype line = 0; line < FText.LineCount(); ++line)
            counts.push_back(CountRows(FText.Line(line), FColumns));
        FRows.Assign(std::move(counts));
        UpdateScrollBars();
        bar->setValue(int(std::min<std::int64_t>(FRows.FirstRow(topLine), INT_MAX)));
    } else {
        UpdateScrollBars();
    }
    if (following)
        bar->setValue(bar->maximum());
    viewport()->update();
}

// Lines first..first+oldCount-1 have become first..first+newCount-1.
void TMemo::LinesReplaced(qsizetype first, qsizetype oldCount, qsizetype newCount) {
    const qsizetype common = std::min(oldCount, newCount);
    for (qsizetype line = first; line < first + common; ++line)
        FRows.Set(line, CountRows(FText.Line(line), FColumns));
    if (newCount > oldCount) {
        const qsizetype at = first + common;
        if (at == FRows.LineCount()) {
            for (qsizetype line = at; line < first + newCount; ++line)
                FRows.Append(CountRows(FText.Line(line), FColumns));
        } else {
            std::vector<int> counts;
            for (qsizetype line = at; line < first + newCount; ++line)
                counts.push_back(CountRows(FText.Line(line), FColumns));
            FRows.Insert(at, counts);
        }
    } else if (newCount < oldCount) {
        FRows.Erase(first + common, first + oldCount);
    }
}

void TMemo::UpdateScrollBars() {
    const int inView = RowsInView();
    const std::int64_t last = std::max<std::int64_t>(0, FRows.Total() - inView);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(std::min<std::int64_t>(last, INT_MAX)));
    bar->setPageStep(inView);
    bar->setSingleStep(1);
    // Lines wrap at the edge, so there is never anything to the side to scroll to.
    horizontalScrollBar()->setRange(0, 0);
}

void TMemo::scrollContentsBy(int, int) {
    if (FAdding)
        RepaintSoon();
    else
        viewport()->update();
}

std::int64_t TMemo::TopRow() const {
    return verticalScrollBar()->value();
}

TMemo::ScreenPlace TMemo::PlaceOf(MemoPosition at) const {
    at = FText.Clamp(at);
    const QByteArray& line = FText.Line(at.Line);
    const std::vector<MemoRow> rows = WrapLine(line, FColumns);
    const std::size_t row = RowOf(rows, at.Offset);
    return {FRows.FirstRow(at.Line) + std::int64_t(row), CellsBefore(line, rows[row], at.Offset)};
}

MemoPosition TMemo::PositionAtRow(std::int64_t row, double cell) const {
    row = std::clamp<std::int64_t>(row, 0, FRows.Total() - 1);
    const qsizetype line = FRows.LineAtRow(row);
    const QByteArray& text = FText.Line(line);
    const std::vector<MemoRow> rows = WrapLine(text, FColumns);
    const std::size_t index = std::min(std::size_t(row - FRows.FirstRow(line)), rows.size() - 1);
    const MemoRow& at = rows[index];
    qsizetype offset = OffsetAtCell(text, at, cell);
    // The end of a wrapped row is the start of the next one: stay on the row pointed at.
    if (offset == at.End && offset > at.Begin && index + 1 < rows.size() &&
        rows[index + 1].Begin == at.End)
        --offset;
    return {line, offset};
}

MemoPosition TMemo::PositionAt(const QPoint& point) const {
    const int y = point.y() - TopMargin;
    const std::int64_t row = TopRow() + (y >= 0 ? y / FRowHeight : -1 - (-y - 1) / FRowHeight);
    return PositionAtRow(row, (point.x() - SideMargin) / FCellWidth);
}

QRect TMemo::CaretRect() const {
    const ScreenPlace place = PlaceOf(FCursor);
    const int x =
        std::min(SideMargin + int(std::lround(place.Cell * FCellWidth)), viewport()->width() - 2);
    const int y = TopMargin + int(place.Row - TopRow()) * FRowHeight;
    return {x, y, 2, FRowHeight};
}

void TMemo::EnsureCursorVisible() {
    const std::int64_t row = PlaceOf(FCursor).Row;
    const std::int64_t top = TopRow();
    const int inView = RowsInView();
    QScrollBar* bar = verticalScrollBar();
    if (row < top)
        bar->setValue(int(row));
    else if (row >= top + inView)
        bar->setValue(int(row - inView + 1));
}

QStringList TMemo::VisibleRows() const {
    QStringList shown;
    std::int64_t row = TopRow();
    const std::int64_t end = std::min(FRows.Total(), row + RowsInView());
    while (row < end) {
        const qsizetype line = FRows.LineAtRow(row);
        const QByteArray& text = FText.Line(line);
        const std::vector<MemoRow> rows = WrapLine(text, FColumns);
        for (std::size_t i = std::size_t(row - FRows.FirstRow(line)); i < rows.size() && row < end;
             ++i, ++row) {
            QString cells;
            for (qsizetype at = rows[i].Begin; at < rows[i].End; ++at) {
                const char byte = text.at(at);
                if (byte == '\t')
                    cells += QString(MemoTabCells - cells.size() % MemoTabCells, u' ');
                else
                    cells += FGlyphs[static_cast<unsigned char>(byte)].Shown;
            }
            shown += cells;
        }
    }
    return shown;
}

} // namespace ostrel
