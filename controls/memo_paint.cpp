// Drawing the memo's rows: only those on screen, each from its bytes.

#include "memo.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// What a byte is drawn as. Control bytes show as their pictures, so a lone CR is seen; the
// soft hyphen and a code page's unassigned bytes (decoded as C1 controls) would otherwise
// take no cell.
QChar ShownChar(unsigned char byte, QChar decoded) {
    if (byte < 0x20)
        return QChar(0x2400 + byte);
    if (byte == 0x7F)
        return QChar(0x2421);
    if (decoded.unicode() >= 0x80 && decoded.unicode() < 0xA0)
        return QChar(QChar::ReplacementCharacter);
    if (decoded == QChar(0xAD))
        return QChar(u'-');
    return decoded;
}

// A device that sends every character there is must not make the memory grow.
constexpr qsizetype WideFitsKept = 4096;

bool FitsTheGrid(const QFontMetricsF& metrics, const QString& shown, double cellWidth) {
    for (const char32_t code : shown.toUcs4()) {
        if (!metrics.inFontUcs4(code))
            return false;
    }
    return std::abs(metrics.horizontalAdvance(shown) - cellWidth) < 0.01;
}

} // namespace

void TMemo::FontChanged() {
    const QFontMetricsF metrics(font());
    FCellWidth = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
    FRowHeight = std::max(1, int(std::ceil(metrics.lineSpacing())));
    FAscent = int(std::ceil(metrics.ascent()));
    FWideFits.clear();
    const auto& chars = CodePageChars(FCodePage);
    for (int byte = 0; byte < 256; ++byte) {
        const auto value = static_cast<unsigned char>(byte);
        // In UTF-8 a byte of its own above ASCII is part of no character.
        const QChar shown = FUtf8 && value >= 0x80 ? QChar(QChar::ReplacementCharacter)
                                                   : ShownChar(value, chars[value]);
        // A character the font lacks, or one of another width, is drawn alone in its cell
        // so that the rest of the row stays on the grid.
        const bool inFont =
            metrics.inFont(shown) && std::abs(metrics.horizontalAdvance(shown) - FCellWidth) < 0.01;
        FGlyphs[std::size_t(byte)] = Glyph{shown, inFont};
    }
    Rewrap();
}

void TMemo::SetCodePage(TCodePage page) {
    if (page == FCodePage)
        return;
    FCodePage = page;
    FUtf8 = !IsSingleByte(page);
    FontChanged();
    viewport()->update();
}

TMemo::WideGlyph TMemo::WideGlyphAt(const QByteArray& line, qsizetype at) const {
    const qsizetype size = CharSize(line, at, FUtf8);
    if (size == 1)
        return {};
    WideGlyph glyph;
    glyph.Size = size;
    glyph.Shown = QString::fromUtf8(line.constData() + at, size);
    // C1 controls and the soft hyphen as in the single-byte pages.
    if (glyph.Shown.size() == 1)
        glyph.Shown[0] = ShownChar(0x80, glyph.Shown[0]);
    if (const auto known = FWideFits.constFind(glyph.Shown); known != FWideFits.cend()) {
        glyph.InFont = *known;
        return glyph;
    }
    if (FWideFits.size() >= WideFitsKept)
        FWideFits.clear();
    glyph.InFont = FitsTheGrid(QFontMetricsF(font()), glyph.Shown, FCellWidth);
    FWideFits.insert(glyph.Shown, glyph.InFont);
    return glyph;
}

void TMemo::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect exposed = event->rect();
    // A line's matches are found once for all its rows in view.
    qsizetype matchedLine = -1;
    LineMatches matches;
    ForEachRowInView([&](qsizetype line, const MemoRow& row, bool lastOfLine, int y) {
        if (y + FRowHeight <= exposed.top() || y > exposed.bottom())
            return;
        if (line != matchedLine) {
            matches = MatchesInLine(FText.Line(line), FHighlight, FCodePage);
            matchedLine = line;
        }
        PaintRow(painter, line, matches, row, lastOfLine, y);
    });
    if (FCaretShown && hasFocus())
        painter.fillRect(CaretRect(), palette().color(QPalette::Text));
}

void TMemo::PaintRow(QPainter& painter, qsizetype line, const LineMatches& matches,
                     const MemoRow& row, bool lastOfLine, int y) const {
    const QByteArray& text = FText.Line(line);
    PaintMatches(painter, text, matches, row, y);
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
                const int left = CellsBefore(text, row, std::min(begin, row.End), FUtf8);
                const int right =
                    CellsBefore(text, row, std::max(begin, end), FUtf8) + (breakSelected ? 1 : 0);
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
        WideGlyph wide;
        if (FUtf8 && byte >= 0x80)
            wide = WideGlyphAt(line, at);
        const Glyph& glyph = FGlyphs[byte];
        const bool inFont = wide.Size > 1 ? wide.InFont : glyph.InFont;
        const QString shown = wide.Size > 1 ? wide.Shown : QString(glyph.Shown);
        at += wide.Size - 1;
        if (!inFont) {
            flush();
            painter.drawText(QRectF(SideMargin + cell * FCellWidth, y, FCellWidth, FRowHeight),
                             Qt::AlignCenter, shown);
            ++cell;
            continue;
        }
        if (run.isEmpty())
            runCell = cell;
        run += shown;
        ++cell;
    }
    flush();
}

} // namespace ostrel
