#pragma once

#include "controls/frame_pacer.h"
#include "controls/memo_rows.h"
#include "controls/memo_scroll_bar.h"
#include "controls/memo_search.h"
#include "controls/memo_text.h"
#include "controls/memo_wrap.h"
#include "text/code_page.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QChar>
#include <QHash>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QMenu;

namespace ostrel {

// The console-like memo: a multi-line edit for a day of received lines. Lines come in at the
// end, each ended by a line break, so an empty line is a line too; the user may type, select,
// cut, copy and paste anywhere; the whole text, with whatever was typed, encodes back to the
// bytes that came. It keeps the text as bytes in the data code page and lays out only the
// rows on screen, so a line costs about its own length and an added line costs the same
// however many are held.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // Received bytes: CR LF inside them breaks the line; a lone CR or LF stays in it.
    void AddLine(const QByteArray& bytes);
    // More received bytes of the line added last, which goes on with them; a line of its
    // own when text was typed after it.
    void ContinueLine(const QByteArray& bytes);
    // Every line followed by CR LF, in the data code page.
    QByteArray Bytes() const;
    // Empties the memo and gives its memory back.
    void Clear();
    // Beyond `bytes` of text (as Bytes() counts them) or `lines` lines, the oldest lines leave
    // as received lines come in, down to three quarters of both, and LinesLeft has them; a
    // received line that goes on beyond 256 KiB gives its head too. 0 is no bound; there is
    // none until this is called.
    void SetBound(qsizetype bytes, qsizetype lines);

    // Received lines change the scroll bar and the rows on screen at the frames of `frames`
    // (its own until given the window's), not at every line; it must outlive the memo's use.
    void SetFramePacer(TFramePacer& frames);
    TFramePacer& Frames() const { return *FFrames; }

    // The code page the bytes are shown, selected, typed and pasted in; the bytes themselves
    // stay as they are. Windows-1251 until set.
    void SetCodePage(TCodePage page);
    TCodePage CodePage() const { return FCodePage; }

    const TMemoText& Text() const { return FText; }
    qsizetype LineCount() const { return FText.LineCount(); }

    MemoPosition CursorPosition() const { return FCursor; }
    // The selection's other end; the cursor's place when nothing is selected.
    MemoPosition AnchorPosition() const { return FAnchor; }
    void SetCursorPosition(MemoPosition at, bool select = false);
    bool HasSelection() const { return FCursor != FAnchor; }
    QString SelectedText() const;
    void SelectAll();
    // Text as typed or pasted: its characters in the data code page, any line end a break.
    void InsertText(const QString& text);
    void DeleteSelection();
    void Cut();
    void Copy() const;
    void Paste();

    // Character cells a row holds at the present width.
    int Columns() const { return FColumns; }
    std::int64_t RowCount() const { return FRows.Total(); }
    std::int64_t TopRow() const;
    // The text drawn on each row in view, as the user reads it.
    QStringList VisibleRows() const;

    // Every match in view is marked; an empty text marks none (memo_search.cpp).
    const MemoSearch& Highlight() const { return FHighlight; }
    void SetHighlight(const MemoSearch& search);
    // Selects the next match of the highlight after the selection, or the one before it,
    // going round the text's end; false when there is none.
    bool FindNext(bool forward);

    // Whether the view follows the newest line, as it does until the user scrolls back to
    // read or a find moves it; FollowNewest puts the cursor at the end and follows again.
    bool Following() const;
    void FollowNewest();

signals:
    // Lines that left the top to keep the memo within its bound, as Bytes() held them.
    void LinesLeft(const QByteArray& bytes);
    // Received bytes have come in (AddLine, ContinueLine), before the view catches up.
    void Received();
    void Cleared();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    static constexpr int SideMargin = 2;
    static constexpr int TopMargin = 1;
    static constexpr qsizetype LongestLine = 256 * 1024; // bytes, while there is a bound

    struct Glyph {
        QChar Shown;
        bool InFont = true; // drawn with the row's run of text, else in a cell of its own
    };
    // A character of more than one byte (UTF-8), and its bytes.
    struct WideGlyph {
        QString Shown;
        bool InFont = true;
        qsizetype Size = 1;
    };
    // Where a place is on screen: the row counted from the top and the cell in it.
    struct ScreenPlace {
        std::int64_t Row = 0;
        int Cell = 0;
    };

    // Layout
    void FontChanged();
    void Rewrap();
    void LinesReplaced(qsizetype first, qsizetype oldCount, qsizetype newCount);
    void AddReceived(const QByteArray& bytes, bool continuing);
    // The rows that left with the lines.
    std::int64_t LetOldestLinesGo();
    std::vector<int> RowCounts(qsizetype first, qsizetype last) const;
    void UpdateScrollBars();
    // At a frame: the scroll bar catches up with the lines received since the last one.
    void DrawFrame();
    void CatchUpScrolling();
    int RowsInView() const;
    ScreenPlace PlaceOf(MemoPosition at) const;
    MemoPosition PositionAtRow(std::int64_t row, double cell) const;
    MemoPosition PositionAt(const QPoint& point) const;
    QRect CaretRect() const;
    void ForEachRowInView(const std::function<void(qsizetype line, const MemoRow& row,
                                                   bool lastOfLine, int y)>& visit) const;

    // Painting
    void PaintRow(QPainter& painter, qsizetype line, const LineMatches& matches, const MemoRow& row,
                  bool lastOfLine, int y) const;
    void DrawRowText(QPainter& painter, const QByteArray& line, const MemoRow& row, int y) const;
    void PaintMatches(QPainter& painter, const QByteArray& line, const LineMatches& matches,
                      const MemoRow& row, int y) const;
    // The character at `at` when it takes more than one byte; none (Size 1) otherwise, and
    // FGlyphs has the byte's.
    WideGlyph WideGlyphAt(const QByteArray& line, qsizetype at) const;

    // Editing and moving
    void ReplaceSelection(std::vector<QByteArray> pieces);
    void Move(MemoPosition to, bool select, bool keepCell = false);
    void MoveRows(std::int64_t rows, bool select);
    void EnsureCursorVisible();
    MemoPosition NextChar(MemoPosition at) const;
    MemoPosition PreviousChar(MemoPosition at) const;
    MemoPosition NextWord(MemoPosition at) const;
    MemoPosition PreviousWord(MemoPosition at) const;
    MemoPosition RowStart(MemoPosition at) const;
    MemoPosition RowEnd(MemoPosition at) const;
    void SelectWordAt(MemoPosition at);
    void DeleteUpTo(MemoPosition to);
    bool HandleEditKey(QKeyEvent* event);
    bool HandleMoveKey(QKeyEvent* event);
    void OfferPrimarySelection() const;
    void RestartBlink();
    void BuildContextMenu(QMenu& menu);

    TMemoText FText;
    TCodePage FCodePage = TCodePage::Windows1251;
    bool FUtf8 = false;
    qsizetype FBoundBytes = 0;
    qsizetype FBoundLines = 0;
    TMemoRows FRows;
    MemoPosition FCursor;
    MemoPosition FAnchor;
    int FWantedCell = -1; // kept through up and down moves
    int FColumns = 1;
    double FCellWidth = 1;
    int FRowHeight = 1;
    int FAscent = 0;
    std::array<Glyph, 256> FGlyphs{};
    // Whether a character of more than one byte fits the grid in the font, as it is drawn.
    mutable QHash<QString, bool> FWideFits;
    QBasicTimer FBlink;
    bool FCaretShown = false;
    TFramePacer FOwnFrames;
    TFramePacer* FFrames = &FOwnFrames;
    int FFrameSlot = -1;
    bool FScrollBehind = false;           // lines came since the scroll bar was last set
    TMemoScrollBar* FScrollBar = nullptr; // the vertical one, owned by the memo
    QBasicTimer FDragScroll;
    bool FSelecting = false;
    QPoint FDragPoint;
    MemoSearch FHighlight;
};

} // namespace ostrel
