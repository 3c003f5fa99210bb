// Drawing the memo's rows: only those on screen, each from its bytes.

#include "memo.h"

#include "platform/code_page.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// What a byte is drawn as. Control bytes show as their pictures, so a lone CR is seen; the
// soft hyphen and the code page's one unassigned byte would otherwise take no cell.
QChar ShownChar(unsigned char byte, QChar decoded) {
    if (byte < 0x20)
        return QChar(0x2400 + byte);
    if (byte == 0x7F)
        return QChar(0x2421);
    if (byte == 0x98)
        return QChar(QChar::ReplacementCharacter);
    if (byte == 0xAD)
        return QChar(u'-');
    return decoded;
}

} // namespace

void TMemo::FontChanged() {
    const QFontMetricsF metrics(font());
    FCellWidth = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
    FRowHeight = std::max(1, int(std::ceil(metrics.lineSpacing())));
    FAscent = int(std::ceil(metrics.ascent()));
    for (int byte = 0; byte < 256; ++byte) {
        const auto value = static_cast<unsigned char>(byte);
        const QChar shown = ShownChar(value, DecodeCp1251(value));
        // A character the font lacks, or one of another width, is drawn alone in its cell
        // so that the rest of the row stays on the grid.
        const bool inFont =
            metrics.inFont(shown) && std::abs(metrics.horizontalAdvance(shown) - FCellWidth) < 0.01;
        FGlyphs[std::size_t(byte)] = Glyph{shown, inFont};
    }
    Rewrap();
}

void TMemo::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect exposed = event->rect();
    ForEachRowInView([&](qsizetype line, const MemoRow& row, bool lastOfLine, int y) {
        if (y + FRowHeight > exposed.top() && y <= exposed.bottom())
            PaintRow(painter, line, row, lastOfLine, y);
    });
    if (FCaretShown && hasFocus())
        painter.fillRect(CaretRect(), palette().color(QPalette::Text));
}

void TMemo::PaintRow(QPainter& painter, qsizetype line, const MemoRow& row, bool lastOfLine,
                     int y) const {
    const QByteArray& text = FText.Line(line);
    PaintMatches(painter, text, row, y);
    QRectF selected;
    if (HasSelection()) {
        const MemoPosition from = std::min(FCursor, FAnchor);
        const MemoPosition to = std::max(FCursor, FAnchor);
        if (from.Line <= line && line <= to.Line) {
            const qsizetype begin = std::max(from.Line == line ? from.Offset : 0, row.Begin);
            const qsizetype end = std::min(to.Line == line ? to.Offset : text.size(), row.End);
            // The line break after the row is selected too: shown as one more cell.
            const bool breakSelected = lastOfLine
                                           ? to.Line > line
                                           : (to.Line > line || to.Offset > row.End) &&
                                                 row.End < text.size() && text.at(row.End) == '\n';
            if (begin < end || (breakSelected && begin <= row.End)) {
                const int left = CellsBefore(text, row, std::min(begin, row.End));
                const int right =
                    CellsBefore(text, row, std::max(begin, end)) + (breakSelected ? 1 : 0);
                selected = QRectF(SideMargin + left * FCellWidth, y, (right - left) * FCellWidth,
                                  FRowHeight);
            }
        }
    }
    if (!selected.isEmpty())
        painter.fillRect(selected, palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::Text));
    DrawRowText(painter, text, row, y);
    if (!selected.isEmpty()) {
        painter.save();
        painter.setClipRect(selected);
        painter.setPen(palette().color(QPalette::HighlightedText));
        DrawRowText(painter, text, row, y);
        painter.restore();
    }
}

// Runs of characters the font has are drawn as one text each; the font is monospaced, so
// each character of a run lands in its cell.
void TMemo::DrawRowText(QPainter& painter, const QByteArray& line, const MemoRow& row,
                        int y) const {
    QString run;
    int runCell = 0;
    int cell = 0;
    const auto flush = [&] {
        if (!run.isEmpty())
            painter.drawText(QPointF(SideMargin + runCell * FCellWidth, y + FAscent), run);
        run.clear();
    };
    for (qsizetype at = row.Begin; at < row.End; ++at) {
        const auto byte = static_cast<unsigned char>(line.at(at));
        if (byte == '\t') {
            flush();
            cell += MemoTabCells - cell % MemoTabCells;
            continue;
        }
        const Glyph& glyph = FGlyphs[byte];
        if (!glyph.InFont) {
            flush();
            painter.drawText(QRectF(SideMargin + cell * FCellWidth, y, FCellWidth, FRowHeight),
                             Qt::AlignCenter, QString(glyph.Shown));
            ++cell;
            continue;
        }
        if (run.isEmpty())
            runCell = cell;
        run += glyph.Shown;
        ++cell;
    }
    flush();
}

} // namespace ostrel
