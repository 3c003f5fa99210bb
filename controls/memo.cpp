// The memo's text, its rows and where they are on screen.

#include "memo.h"

#include "platform/freed_memory.h"

#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ostrel {

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    FScrollBar = new TMemoScrollBar(this);
    setVerticalScrollBar(FScrollBar);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    FRows.Append(1);
    FFrameSlot = FFrames->Register([this] { DrawFrame(); });
    FontChanged();
}

void TMemo::SetFramePacer(TFramePacer& frames) {
    FFrames = &frames;
    FFrameSlot = frames.Register([this] { DrawFrame(); });
    if (FScrollBehind)
        FFrames->Request(FFrameSlot);
}

void TMemo::AddLine(const QByteArray& bytes) {
    AddReceived(bytes, false);
}

void TMemo::ContinueLine(const QByteArray& bytes) {
    AddReceived(bytes, true);
}

void TMemo::AddReceived(const QByteArray& bytes, bool continuing) {
    const MemoPosition end = FText.End();
    const bool cursorAtEnd = FCursor == end;
    const bool anchorAtEnd = FAnchor == end;

    qsizetype first = end.Line;
    qsizetype replaced = 1;
    MemoPosition at = end;
    QByteArray rest = bytes;
    const bool joined = continuing && end.Offset == 0 && end.Line > 0;
    // Only the line the last received bytes ended can go on: after typed text, or in an
    // empty memo, the bytes start a line of their own.
    if (joined) {
        first = end.Line - 1;
        replaced = 2;
        at = {first, FText.Line(first).size()};
        // A CR LF cut in two by the chunks is one line end.
        if (FText.Line(first).endsWith('\r') && rest.startsWith('\n')) {
            --at.Offset;
            rest.prepend('\r');
        }
        FText.Remove(at, end);
    }
    // Text the user typed after the last line end is a line of its own.
    FText.AppendReceived(rest, !joined && at.Offset > 0);
    LinesReplaced(first, replaced, FText.LineCount() - first);
    const std::int64_t rowsLeft = LetOldestLinesGo();
    FCursor = FText.Clamp(FCursor);
    FAnchor = FText.Clamp(FAnchor);

    // A cursor at the end stays at the end, as typing goes on after the received lines.
    if (cursorAtEnd)
        FCursor = FText.End();
    if (anchorAtEnd)
        FAnchor = FText.End();
    // What the user reads stays in view while the lines above it go: seldom, since they go a
    // quarter of the bound at a time.
    if (rowsLeft > 0) {
        QScrollBar* bar = verticalScrollBar();
        if (bar->value() != bar->maximum())
            bar->setValue(int(std::max<std::int64_t>(0, bar->value() - rowsLeft)));
    }
    // A device pouring out lines would otherwise have the scroll bar set, laid out and drawn
    // and the rows drawn for each chunk: all of that waits for the next frame.
    FScrollBehind = true;
    FFrames->Request(FFrameSlot);
    emit Received();
}

void TMemo::SetBound(qsizetype bytes, qsizetype lines) {
    FBoundBytes = bytes;
    FBoundLines = lines;
}

std::int64_t TMemo::LetOldestLinesGo() {
    const auto over = [](qsizetype bound, qsizetype held) { return bound > 0 && held > bound; };
    // The last two lines stay: received bytes may go on with the one, the user types in the
    // other.
    const qsizetype most = FText.LineCount() - 2;
    // A line that received bytes keep going on with costs a pass over it for each chunk:
    // beyond LongestLine it gives its head, and the older lines go first.
    const bool longLine = FBoundBytes > 0 && most >= 0 && FText.Line(most).size() > LongestLine;
    if (!over(FBoundBytes, FText.ByteSize()) && !over(FBoundLines, FText.LineCount()) && !longLine)
        return 0;
    const auto target = [](qsizetype bound) { return bound / 4 * 3; };
    qsizetype bytes = FText.ByteSize();
    qsizetype count = 0;
    while (count < most && (longLine || over(target(FBoundBytes), bytes) ||
                            over(target(FBoundLines), FText.LineCount() - count))) {
        bytes -= FText.Line(count).size() + 2;
        ++count;
    }
    QByteArray left;
    std::int64_t rows = 0;
    if (count > 0) {
        rows = FRows.FirstRow(count);
        left = FText.TakeFirstLines(count);
        FRows.Erase(0, count);
        const auto moveUp = [count](MemoPosition& at) {
            at = at.Line < count ? MemoPosition{} : MemoPosition{at.Line - count, at.Offset};
        };
        moveUp(FCursor);
        moveUp(FAnchor);
    }
    // A line that never ends on CR LF (a device that ends its records on LF alone, sending
    // without a pause) gives its head, up to the next of its LFs where it has one. Its last
    // byte stays, so that a CR LF cut in two by the chunks is still seen as one.
    const qsizetype firstSize = FText.Line(0).size();
    const bool overBytes = over(FBoundBytes, FText.ByteSize());
    if ((overBytes || longLine) && FText.LineCount() > 1 && firstSize > 1) {
        qsizetype cut = longLine ? firstSize - target(LongestLine) : 0;
        if (overBytes)
            cut = std::max(cut, FText.ByteSize() - target(FBoundBytes));
        cut = std::min(cut, firstSize - 1);
        const qsizetype lineFeed = FText.Line(0).indexOf('\n', std::max<qsizetype>(0, cut - 1));
        if (lineFeed >= 0 && lineFeed + 1 < firstSize)
            cut = lineFeed + 1;
        const int rowsBefore = FRows.Count(0);
        left += FText.TakeHead(cut);
        FRows.Set(0, CountRows(FText.Line(0), FColumns, FUtf8));
        rows += rowsBefore - FRows.Count(0);
        const auto moveLeft = [cut](MemoPosition& at) {
            if (at.Line == 0)
                at.Offset = std::max<qsizetype>(0, at.Offset - cut);
        };
        moveLeft(FCursor);
        moveLeft(FAnchor);
    }
    if (!left.isEmpty())
        emit LinesLeft(left);
    return rows;
}

void TMemo::DrawFrame() {
    CatchUpScrolling();
    viewport()->update();
}

void TMemo::CatchUpScrolling() {
    if (!FScrollBehind)
        return;
    // Follow the new lines unless the user has scrolled back to read.
    const bool following = FScrollBar->value() == FScrollBar->maximum();
    FScrollBar->ChangeTogether([&] {
        UpdateScrollBars();
        if (following)
            FScrollBar->setValue(FScrollBar->maximum());
    });
}

bool TMemo::Following() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() == bar->maximum();
}

void TMemo::FollowNewest() {
    Move(FText.End(), false);
    CatchUpScrolling();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QByteArray TMemo::Bytes() const {
    return FText.Bytes();
}

void TMemo::Clear() {
    FText.Clear();
    FRows.Assign({1}); // an empty line is one row
    FCursor = FAnchor = MemoPosition{};
    FWantedCell = -1;
    UpdateScrollBars();
    viewport()->update();
    ReleaseFreedMemory();
    emit Cleared();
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
    const bool rewrapped = columns != FColumns;
    const qsizetype topLine = FRows.LineAtRow(TopRow());
    if (rewrapped) {
        FColumns = columns;
        FRows.Assign(RowCounts(0, FText.LineCount()));
    }
    UpdateScrollBars();
    if (rewrapped)
        bar->setValue(int(std::min<std::int64_t>(FRows.FirstRow(topLine), INT_MAX)));
    if (following)
        bar->setValue(bar->maximum());
    viewport()->update();
}

// Lines first..first+oldCount-1 have become first..first+newCount-1.
void TMemo::LinesReplaced(qsizetype first, qsizetype oldCount, qsizetype newCount) {
    const qsizetype common = std::min(oldCount, newCount);
    for (qsizetype line = first; line < first + common; ++line)
        FRows.Set(line, CountRows(FText.Line(line), FColumns, FUtf8));
    if (newCount > oldCount && first + common == FRows.LineCount()) {
        // Received lines come at the end: no list of their counts to build and insert.
        for (qsizetype line = first + common; line < first + newCount; ++line)
            FRows.Append(CountRows(FText.Line(line), FColumns, FUtf8));
    } else if (newCount > oldCount) {
        FRows.Insert(first + common, RowCounts(first + common, first + newCount));
    }
    if (newCount < oldCount)
        FRows.Erase(first + common, first + oldCount);
}

// The rows of lines first..last-1 at the present width.
std::vector<int> TMemo::RowCounts(qsizetype first, qsizetype last) const {
    std::vector<int> counts;
    counts.reserve(std::size_t(last - first));
    for (qsizetype line = first; line < last; ++line)
        counts.push_back(CountRows(FText.Line(line), FColumns, FUtf8));
    return counts;
}

void TMemo::UpdateScrollBars() {
    const int inView = RowsInView();
    const int last =
        int(std::min<std::int64_t>(std::max<std::int64_t>(0, FRows.Total() - inView), INT_MAX));
    QScrollBar* bar = verticalScrollBar();
    {
        // At each change of the range the scroll area lays out and draws all of itself, its
        // frame and both bars, to show or hide a bar as needed: for nothing when the bar is
        // always there. A range that grows moves no view, so nobody misses a move either.
        const bool quiet =
            verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded && last >= bar->maximum();
        const QSignalBlocker blocker(quiet ? bar : nullptr);
        bar->setRange(0, last);
    }
    bar->setPageStep(inView);
    bar->setSingleStep(1);
    // Lines wrap at the edge, so there is never anything to the side to scroll to.
    horizontalScrollBar()->setRange(0, 0);
    FScrollBehind = false;
}

void TMemo::scrollContentsBy(int, int) {
    viewport()->update();
}

std::int64_t TMemo::TopRow() const {
    return verticalScrollBar()->value();
}

TMemo::ScreenPlace TMemo::PlaceOf(MemoPosition at) const {
    at = FText.Clamp(at);
    const QByteArray& line = FText.Line(at.Line);
    const std::vector<MemoRow> rows = WrapLine(line, FColumns, FUtf8);
    const std::size_t row = RowOf(rows, at.Offset);
    return {FRows.FirstRow(at.Line) + std::int64_t(row),
            CellsBefore(line, rows[row], at.Offset, FUtf8)};
}

MemoPosition TMemo::PositionAtRow(std::int64_t row, double cell) const {
    row = std::clamp<std::int64_t>(row, 0, FRows.Total() - 1);
    const qsizetype line = FRows.LineAtRow(row);
    const QByteArray& text = FText.Line(line);
    const std::vector<MemoRow> rows = WrapLine(text, FColumns, FUtf8);
    const std::size_t index = std::min(std::size_t(row - FRows.FirstRow(line)), rows.size() - 1);
    const MemoRow& at = rows[index];
    qsizetype offset = OffsetAtCell(text, at, cell, FUtf8);
    // The end of a wrapped row is the start of the next one: stay on the row pointed at.
    if (offset == at.End && offset > at.Begin && index + 1 < rows.size() &&
        rows[index + 1].Begin == at.End)
        offset = PreviousChar({line, offset}).Offset;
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
    CatchUpScrolling();
    const std::int64_t row = PlaceOf(FCursor).Row;
    const std::int64_t top = TopRow();
    const int inView = RowsInView();
    QScrollBar* bar = verticalScrollBar();
    if (row < top)
        bar->setValue(int(row));
    else if (row >= top + inView)
        bar->setValue(int(row - inView + 1));
}

// Every row from the top of the view down to its bottom edge, the one cut by it included.
void TMemo::ForEachRowInView(const std::function<void(qsizetype line, const MemoRow& row,
                                                      bool lastOfLine, int y)>& visit) const {
    const int height = viewport()->height();
    const std::int64_t top = TopRow();
    qsizetype line = FRows.LineAtRow(top);
    std::size_t skip = std::size_t(top - FRows.FirstRow(line));
    for (int y = TopMargin; line < FText.LineCount() && y < height; ++line, skip = 0) {
        const std::vector<MemoRow> rows = WrapLine(FText.Line(line), FColumns, FUtf8);
        for (std::size_t row = skip; row < rows.size() && y < height; ++row, y += FRowHeight)
            visit(line, rows[row], row + 1 == rows.size(), y);
    }
}

QStringList TMemo::VisibleRows() const {
    QStringList shown;
    const int whole = RowsInView();
    ForEachRowInView([&](qsizetype line, const MemoRow& row, bool, int) {
        if (shown.size() == whole)
            return;
        const QByteArray& text = FText.Line(line);
        QString cells;
        int cell = 0;
        for (qsizetype at = row.Begin; at < row.End; ++at, ++cell) {
            const char byte = text.at(at);
            if (byte == '\t') {
                const int tab = MemoTabCells - cell % MemoTabCells;
                cells += QString(tab, u' ');
                cell += tab - 1;
                continue;
            }
            const WideGlyph wide = FUtf8 ? WideGlyphAt(text, at) : WideGlyph{};
            if (wide.Size > 1) {
                cells += wide.Shown;
                at += wide.Size - 1;
            } else {
                cells += FGlyphs[static_cast<unsigned char>(byte)].Shown;
            }
        }
        shown += cells;
    });
    return shown;
}

} // namespace ostrel
