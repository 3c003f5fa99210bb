/*
 * Drives a memo with keys, mouse, clipboard and received lines, and compares its bytes, visible
 * rows, cursor and selection with expected ones. Shown sizes the memo in whole character cells, so
 * a test can say where text wraps and, through CellCentre, where to click. Received text goes in
 * by AddLine and ContinueLine, while the scroll bar catches up at a frame, so tests that depend on
 * the bar following run one by hand. The random tests recount the rows with CountRows and compare
 * them with the memo's own count.
 */
#include "controls/memo.h"
#include "support/paint_counter.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <memory>
#include <random>

using ostrel::MemoPosition;
using ostrel::TMemo;
using ostrel::test::PaintCounter;

namespace {

// Cells are measured by the width of '0', which holds for other characters only in a fixed-width
// font. A size in pixels keeps the cell the same whatever the screen's DPI.
QFont MonoFont() {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// A memo shown on its own with the main window's font, `columns` cells wide.
struct Shown {
    std::unique_ptr<TMemo> memo = std::make_unique<TMemo>();

    explicit Shown(int columns = 20, int rows = 5) {
        memo->setFont(MonoFont());
        // Bars that are always there keep the viewport's size, and so the column count, from
        // changing as lines are added.
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        const QFontMetricsF metrics(memo->font());
        const int frame = memo->width() - memo->viewport()->width();
        // The cell widths are rounded up after multiplying, so that a fraction of a pixel does not
        // cost the last column. Tests rely on the exact count: Shown(10) must give 10 columns.
        memo->resize(int(std::ceil(columns * metrics.horizontalAdvance(u'0'))) + 4 + frame +
                         memo->verticalScrollBar()->sizeHint().width(),
                     int(rows * std::ceil(metrics.lineSpacing())) + 2 +
                         memo->horizontalScrollBar()->sizeHint().height() + 4);
        memo->show();
        memo->activateWindow();
        memo->setFocus();
        // On failure this returns from the constructor alone; the test body goes on with the
        // failure already recorded.
        QVERIFY(ostrel::test::WindowExposed(memo.get()));
    }

    TMemo& operator*() { return *memo; }
    TMemo* operator->() { return memo.get(); }

    // The viewport point in the middle of a character cell.
    QPoint CellCentre(int row, int cell) const {
        const QFontMetricsF metrics(memo->font());
        // Half a cell is added so that rounding cannot reach a neighbour: cell 7 is hit at 7.5
        // widths past the left margin of 2. Row -1 gives a point above the first row, which the
        // random test uses.
        return QPoint(2 + int((cell + 0.5) * metrics.horizontalAdvance(u'0')),
                      1 + int((row + 0.5) * std::ceil(metrics.lineSpacing())));
    }
};

// Each character as the keyboard would type it, Cyrillic ones too.
void Type(TMemo& memo, const QString& text) {
    // The key code is unknown on purpose, so only the event's text says what to insert. The loop
    // goes by UTF-16 units, so a character above U+FFFF would arrive as two halves; such a one is
    // given to InsertText instead.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void Key(TMemo& memo, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&memo, key, modifiers);
}

// What the window holds for the screen where `widget` is, beside a fresh drawing of it.
bool ShownAsDrawnAfresh(QWidget* widget) {
    QWidget* window = widget->window();
    // The window's pixels are read before grab() draws the widget again, and cut to the widget's
    // place in the window. Pixels left stale by a skipped paint make the two images differ.
    const QImage shown = window->screen()
                             ->grabWindow(window->winId())
                             .toImage()
                             .copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))
                             .convertToFormat(QImage::Format_RGB32);
    // Both images are brought to one format, as images of different formats would not compare by
    // their pixels alone.
    return shown == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class MemoTest : public QObject {
    Q_OBJECT
private slots:
    void typingEditsWhereTheCursorIs();
    void selectionIsReplacedAndCopied();
    void upAndDownKeepTheCellAcrossWrappedRows();
    void mouseSetsTheCursorAndSelects();
    void contextMenuActsOnTheSelection();
    void receivedLinesFollowOnlyAtTheBottom();
    void aFloodRedrawsTheTextAloneUntilTheHandleMoves();
    void aScrollBarShownAsNeededStillComes();
    void cursorAtTheEndStaysAtTheEnd();
    void shownAsTheBytesCame();
    void aCutLineGoesOnWithItsRest();
    void bytesCutAnywhereAreHeldAsTheyCame_data();
    void bytesCutAnywhereAreHeldAsTheyCame();
    void resizeRewrapsAndKeepsTheTopLine();
    void clearEmptiesEverything();
    void anyMixOfEditsKeepsRowsAndCursorSound();
};

void MemoTest::typingEditsWhereTheCursorIs() {
    Shown memo;
    Type(*memo, QStringLiteral("abc"));
    Key(*memo, Qt::Key_Return);
    Type(*memo, QStringLiteral("Вход"));
    // Each typed letter is one byte in the memo's code page. The second line has no line end yet,
    // but Bytes() closes it with one.
    QCOMPARE(memo->Bytes(), QByteArray("abc\r\n\xC2\xF5\xEE\xE4\r\n"));

    // Backspace at a line's start joins it to the line above; Delete takes the next byte.
    Key(*memo, Qt::Key_Home);
    Key(*memo, Qt::Key_Backspace);
    // The cursor lands where the lines met, after the three bytes of "abc".
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 3}));
    Key(*memo, Qt::Key_Delete);
    QCOMPARE(memo->Bytes(), QByteArray("abc\xF5\xEE\xE4\r\n"));

    // Word moves and word deletes.
    Key(*memo, Qt::Key_End);
    Type(*memo, QStringLiteral(" two three"));
    Key(*memo, Qt::Key_Left, Qt::ControlModifier);
    // The line is now 16 bytes long, and its last word of five starts at 11.
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 11}));
    Key(*memo, Qt::Key_Backspace, Qt::ControlModifier);
    // The word delete takes bytes 7 to 10, the word "two" and the space after it, and leaves the
    // space before it.
    QCOMPARE(memo->Bytes(), QByteArray("abc\xF5\xEE\xE4 three\r\n"));

    // A character outside the code page is kept as the '?' it will be saved as.
    Key(*memo, Qt::Key_End, Qt::ControlModifier);
    Type(*memo, QStringLiteral("中"));
    // This character is two UTF-16 units but must give one '?', so with the typed one there are
    // two in all.
    memo->InsertText(QStringLiteral("\U0001F600"));
    QCOMPARE(memo->Bytes(), QByteArray("abc\xF5\xEE\xE4 three??\r\n"));
}

void MemoTest::selectionIsReplacedAndCopied() {
    Shown memo;
    memo->AddLine("first line");
    memo->AddLine("second line");
    memo->SetCursorPosition({0, 6});
    Key(*memo, Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down keeps cell 6, which is the end of "second". Selected text joins its lines with a
    // bare LF, unlike Bytes().
    QCOMPARE(memo->SelectedText(), QStringLiteral("line\nsecond"));
    Key(*memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line\nsecond"));

    Type(*memo, QStringLiteral("X"));
    // The selection held a line end, so replacing it joins the two lines. The empty line after
    // them adds nothing to Bytes().
    QCOMPARE(memo->Bytes(), QByteArray("first X line\r\n"));

    // Ctrl+A then Ctrl+X takes everything; Ctrl+V puts it back, line ends and all.
    QApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\nthree"));
    memo->SetCursorPosition({0, 0});
    Key(*memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo->Bytes(), QByteArray("one\r\ntwo\r\nthreefirst X line\r\n"));
    QCOMPARE(memo->CursorPosition(), (MemoPosition{2, 5}));
    Key(*memo, Qt::Key_A, Qt::ControlModifier);
    Key(*memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(memo->Bytes(), QByteArray());
    // The LF at the end comes from the empty last line, which Ctrl+A selects too.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\ntwo\nthreefirst X line\n"));

    // An arrow without Shift collapses the selection to its side.
    memo->InsertText(QStringLiteral("abcdef"));
    memo->SetCursorPosition({0, 2});
    memo->SetCursorPosition({0, 4}, true);
    Key(*memo, Qt::Key_Left);
    // The cursor was at 4, and a plain step left would have given 3.
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 2}));
    QVERIFY(!memo->HasSelection());
}

void MemoTest::upAndDownKeepTheCellAcrossWrappedRows() {
    Shown memo(10);
    QCOMPARE(memo->Columns(), 10);
    memo->AddLine("0123456789abcdefghij"); // two rows
    memo->AddLine("xy");
    memo->SetCursorPosition({0, 7});
    Key(*memo, Qt::Key_Down);
    // Rows hold 10 cells, so cell 7 of the second row is byte 17.
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 17}));
    Key(*memo, Qt::Key_Down); // a short row: its end
    QCOMPARE(memo->CursorPosition(), (MemoPosition{1, 2}));
    Key(*memo, Qt::Key_Up); // back to the cell the moves started from
    // The cell is remembered from the first move. Taken from the cursor's place in the short row,
    // it would be 2 and give byte 12.
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 17}));
    // Home and End keep to the screen row.
    Key(*memo, Qt::Key_Home);
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 10}));
    Key(*memo, Qt::Key_Up);
    Key(*memo, Qt::Key_End);
    // Byte 10 is already the start of the next row, so End on a wrapped row stops at 9, before its
    // last character.
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 9}));
}

void MemoTest::mouseSetsTheCursorAndSelects() {
    Shown memo;
    memo->AddLine("alpha beta gamma");
    memo->AddLine("second");
    QWidget* surface = memo->viewport();
    QTest::mouseClick(surface, Qt::LeftButton, {}, memo.CellCentre(0, 7));
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 7}));

    // The press sets the fixed end of the selection and the move carries the other end to the next
    // line.
    QTest::mousePress(surface, Qt::LeftButton, {}, memo.CellCentre(0, 2));
    QTest::mouseMove(surface, memo.CellCentre(1, 3));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, memo.CellCentre(1, 3));
    QCOMPARE(memo->SelectedText(), QStringLiteral("pha beta gamma\nsec"));

    // A click past the end of a row puts the cursor at the row's end.
    QTest::mouseClick(surface, Qt::LeftButton, {}, memo.CellCentre(1, 15));
    QCOMPARE(memo->CursorPosition(), (MemoPosition{1, 6}));

    QTest::mouseDClick(surface, Qt::LeftButton, {}, memo.CellCentre(0, 8));
    QCOMPARE(memo->SelectedText(), QStringLiteral("beta"));
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, memo.CellCentre(0, 13));
    // The double click left the fixed end at the start of "beta", byte 6; the Shift click moves
    // only the cursor, to 13.
    QCOMPARE(memo->SelectedText(), QStringLiteral("beta ga"));
}

void MemoTest::contextMenuActsOnTheSelection() {
    Shown memo;
    memo->AddLine("copy me");
    memo->SetCursorPosition({0, 0});
    memo->SetCursorPosition({0, 4}, true);
    QStringList captions;
    QList<bool> enabled;
    // The captions are compared as soon as sendEvent returns, so this has to run while the menu is
    // open inside that call. That is why the timer is set before the event is sent.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            // Separators are actions too, but they have no caption to compare.
            if (action->isSeparator())
                continue;
            captions << action->text();
            enabled << action->isEnabled();
            if (action->text() == QStringLiteral("Копировать"))
                action->trigger();
        }
        // The call that opened the menu returns only once it is closed.
        menu->close();
    });
    // With nothing on the clipboard, Paste must be disabled, and the text found there later can
    // only come from the menu.
    QApplication::clipboard()->clear();
    QContextMenuEvent event(QContextMenuEvent::Mouse, memo.CellCentre(0, 1),
                            memo->viewport()->mapToGlobal(memo.CellCentre(0, 1)));
    QApplication::sendEvent(memo->viewport(), &event);
    QCOMPARE(captions,
             (QStringList{"Вырезать", "Копировать", "Вставить", "Удалить", "Выделить все"}));
    // The loop triggers Copy before it reads Paste, yet Paste is still disabled: the states are
    // those the menu was opened with.
    QCOMPARE(enabled, (QList<bool>{true, true, false, true, true}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copy"));
}

void MemoTest::receivedLinesFollowOnlyAtTheBottom() {
    Shown memo(20, 5);
    for (int i = 0; i < 20; ++i)
        memo->AddLine(QByteArray::number(i));
    // The scroll bar follows at the next frame, not at every line.
    memo->Frames().RunFrame();
    QCOMPARE(memo->VisibleRows().last(), QString());
    // There are 21 rows, the empty last one included, and 5 fit, so the top one is row 16.
    QCOMPARE(memo->VisibleRows().first(), QStringLiteral("16"));

    // Scrolled back to read: new lines do not move the view.
    memo->verticalScrollBar()->setValue(3);
    memo->AddLine("20");
    memo->Frames().RunFrame();
    QCOMPARE(memo->VisibleRows().first(), QStringLiteral("3"));
    // Back at the maximum, the view follows new lines again.
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    memo->AddLine("21");
    memo->Frames().RunFrame();
    QCOMPARE(memo->VisibleRows().mid(3), (QStringList{"21", ""}));
}

// Frames of lines pouring in move the scroll bar's range and value while its handle stays,
// as small as it gets, at the bottom: only the text is drawn again, and the bar on screen is
// still the bar as it is.
void MemoTest::aFloodRedrawsTheTextAloneUntilTheHandleMoves() {
    Shown memo(20, 5);
    memo->Frames().SetManual(true);
    QScrollBar* bar = memo->verticalScrollBar();
    const PaintCounter text(*memo->viewport());
    const PaintCounter scrollBar(*bar);
    const PaintCounter whole(*memo.memo);
    int line = 0;
    // Painting comes later, from the event loop, so a frame ends only when the text has been
    // painted. Counts read before that could miss a paint of the bar.
    const auto frame = [&](int lines) {
        for (int i = 0; i < lines; ++i)
            memo->AddLine("call " + QByteArray::number(line++));
        const int before = text.Paints();
        memo->Frames().RunFrame();
        OSTREL_TRY_VERIFY(text.Paints() > before);
    };
    // So many lines for five rows bring the handle to its smallest size before the counts are
    // taken; growth after that no longer changes how it looks.
    frame(300);
    const int barBefore = scrollBar.Paints();
    const int wholeBefore = whole.Paints();
    for (int i = 0; i < 30; ++i)
        frame(10);
    // 600 lines have come and the last visible row is the empty one, so the top row is "call 596".
    QCOMPARE(memo->VisibleRows().first(), QStringLiteral("call ") + QString::number(line - 4));
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(scrollBar.Paints(), barBefore);
    QCOMPARE(whole.Paints(), wholeBefore);
    // The bar was not painted again, so this shows that its old pixels are still right.
    QVERIFY(ShownAsDrawnAfresh(bar));

    // Moved, it is drawn again at once (a fresh drawing to compare with is a paint too).
    const int barShown = scrollBar.Paints();
    bar->setValue(0);
    OSTREL_TRY_VERIFY(scrollBar.Paints() > barShown);
    QVERIFY(ShownAsDrawnAfresh(bar));
    QVERIFY(ShownAsDrawnAfresh(memo.memo.get()));
}

void MemoTest::aScrollBarShownAsNeededStillComes() {
    Shown memo(20, 5);
    // This replaces the policy Shown has set, under which the bar would never go away.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->AddLine("one");
    memo->Frames().RunFrame();
    // One line and the empty one after it fit in five rows. The bar's coming and going takes
    // effect through the event loop, hence the waiting.
    OSTREL_TRY_VERIFY(!memo->verticalScrollBar()->isVisible());
    for (int i = 0; i < 20; ++i)
        memo->AddLine("more");
    memo->Frames().RunFrame();
    OSTREL_TRY_VERIFY(memo->verticalScrollBar()->isVisible());
    memo->Clear();
    OSTREL_TRY_VERIFY(!memo->verticalScrollBar()->isVisible());
}

void MemoTest::cursorAtTheEndStaysAtTheEnd() {
    Shown memo;
    memo->AddLine("one");
    Type(*memo, QStringLiteral("note"));
    // A received line does not join the typed one: "note" is closed with a line end first, and the
    // cursor goes on to the new end.
    memo->AddLine("two");
    Type(*memo, QStringLiteral("!"));
    QCOMPARE(memo->Bytes(), QByteArray("one\r\nnote\r\ntwo\r\n!\r\n"));
    // A cursor elsewhere is left where it is.
    memo->SetCursorPosition({0, 1});
    memo->AddLine("three");
    QCOMPARE(memo->CursorPosition(), (MemoPosition{0, 1}));
    QCOMPARE(memo->Bytes(), QByteArray("one\r\nnote\r\ntwo\r\n!\r\nthree\r\n"));
}

void MemoTest::shownAsTheBytesCame() {
    Shown memo(20);
    // A tab runs to the next multiple of 8 cells, so D stands in cell 8. An LF starts a new row,
    // while a lone CR is drawn as a mark, U+2400 plus its code, and does not.
    memo->AddLine("A\rB\nC\tD\x01\xC0\xAD");
    QCOMPARE(memo->VisibleRows().mid(0, 2),
             (QStringList{QStringLiteral("A\u240DB"), QStringLiteral("C       D\u2401А-")}));
    QCOMPARE(memo->Bytes(), QByteArray("A\rB\nC\tD\x01\xC0\xAD\r\n"));
    // Two rows for the received line and one for the empty line after it.
    QCOMPARE(memo->RowCount(), 3);

    // A zero byte is a mark of its own, and the text keeps it.
    memo->Clear();
    // The length is given because a plain C string would end at the zero byte.
    memo->AddLine(QByteArray("CALL\0 DUR", 9));
    QCOMPARE(memo->VisibleRows().at(0), QStringLiteral("CALL\u2400 DUR"));
    QCOMPARE(memo->Bytes(), QByteArray("CALL\0 DUR\r\n", 11));
}

void MemoTest::aCutLineGoesOnWithItsRest() {
    Shown memo(8);
    memo->ContinueLine("first"); // nothing to go on with: a line of its own
    memo->AddLine("rec1\r\nre");
    // The CR may be the first half of a line end, so the memo cannot settle how this line ends
    // until the next bytes come.
    memo->ContinueLine("c2\r");
    // A CR LF cut in two is one line end again.
    memo->ContinueLine("\nrec3 longer than a row");
    QCOMPARE(memo->Bytes(), QByteArray("first\r\nrec1\r\nrec2\r\nrec3 longer than a row\r\n"));
    QCOMPARE(memo->LineCount(), 5);
    // The cursor was at the end, and it stays there through the continued lines.
    QCOMPARE(memo->CursorPosition(), (MemoPosition{4, 0}));
    // The last record has 22 characters and needs at least three rows of 8, so a row count kept
    // from before the line grew would be short.
    std::int64_t rows = 0;
    for (qsizetype line = 0; line < memo->LineCount(); ++line)
        rows += ostrel::CountRows(memo->Text().Line(line), memo->Columns());
    QCOMPARE(memo->RowCount(), rows);

    // After typed text the rest cannot join the received line.
    Type(*memo, QStringLiteral("note"));
    memo->ContinueLine("rest");
    QCOMPARE(memo->Bytes(), QByteArray("first\r\nrec1\r\nrec2\r\nrec3 longer than a row\r\n"
                                       "note\r\nrest\r\n"));
}

void MemoTest::bytesCutAnywhereAreHeldAsTheyCame_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("utf8");
    QByteArray records;
    for (int i = 0; i < 40; ++i)
        records += "CALL " + QByteArray::number(i) + " 0:12 \xC2\xF5\xEE\xE4 \t 0123456789\r\n";
    // The stream stops in the middle of a line, so the memo has an unfinished record to close.
    QTest::newRow("call records") << records + "last" << false;
    // Here a cut can fall between a CR and an LF, or beside a CR that has no LF. The final CR is
    // kept as text, with the memo's own CR LF after it.
    QTest::newRow("lone line ends") << QByteArray("a\rb\nc\r\r\n\n\r\nd\r\r\r\n\n\ne\r") << false;
    QByteArray utf8;
    // Characters of two, three and four bytes stand beside \xFF and a lone \xD0, which are not
    // valid UTF-8 and must still be kept byte for byte.
    for (int i = 0; i < 30; ++i)
        utf8 += "\xD0\x96\xD0\xB8\xD0\xB2 \xE2\x82\xAC\xF0\x9F\x98\x80 \xFF\xD0 x\r\n";
    QTest::newRow("UTF-8 characters") << utf8 + "\xD0\x96" << true;
}

// However the received bytes are cut into chunks, a CR LF or a character cut in two
// included, the memo holds them as they came and counts their rows as laid out afresh.
void MemoTest::bytesCutAnywhereAreHeldAsTheyCame() {
    QFETCH(QByteArray, stream);
    QFETCH(bool, utf8);
    // The generator lives across the rounds, so each round goes on with new numbers and makes its
    // own cuts.
    std::mt19937 random(3);
    for (int round = 0; round < 30; ++round) {
        Shown memo(12, 4);
        if (utf8)
            memo->SetCodePage(ostrel::TCodePage::Utf8);
        for (qsizetype at = 0; at < stream.size();) {
            // Chunks are 1 to 23 bytes long, the last one only as long as what is left, so the
            // loop ends exactly at the stream's end.
            const qsizetype size =
                std::min<qsizetype>(1 + qsizetype(random() % 23), stream.size() - at);
            if (at == 0)
                memo->AddLine(stream.mid(at, size));
            else
                memo->ContinueLine(stream.mid(at, size));
            at += size;
        }
        QCOMPARE(memo->Bytes(), stream + "\r\n");
        const ostrel::TMemoText& text = memo->Text();
        std::int64_t rows = 0;
        // CountRows has to be told of UTF-8, where several bytes can make one character.
        for (qsizetype line = 0; line < text.LineCount(); ++line)
            rows += ostrel::CountRows(text.Line(line), memo->Columns(), utf8);
        QCOMPARE(memo->RowCount(), rows);
        QCOMPARE(text.ByteSize(), memo->Bytes().size());
    }
}

void MemoTest::resizeRewrapsAndKeepsTheTopLine() {
    Shown memo(40, 3);
    const QByteArray tail = " 123456789 123456789 123456789";
    for (int i = 0; i < 10; ++i)
        memo->AddLine(QByteArray::number(i) + tail);
    // The bar's range must take in the new rows first, since setValue() holds a value within the
    // range the bar has.
    memo->Frames().RunFrame();
    memo->verticalScrollBar()->setValue(4);
    QVERIFY(memo->VisibleRows().first().startsWith(u'4'));
    const int wide = memo->width();
    memo->resize(wide / 2, memo->height());
    OSTREL_TRY_VERIFY(memo->Columns() < 20);
    // Each line of 31 characters now takes two rows or more, so row 4 belongs to an earlier line.
    // The view has to hold on to the line, not to the row number.
    QVERIFY(memo->VisibleRows().first().startsWith(u'4'));
    // The ten lines are equally long, so one count serves for all; the 1 is the empty last line.
    QCOMPARE(memo->RowCount(), 10 * ostrel::CountRows('0' + tail, memo->Columns()) + 1);
    memo->resize(wide, memo->height());
    OSTREL_TRY_COMPARE(memo->Columns(), 40);
    QCOMPARE(memo->RowCount(), 10 + 1);
}

void MemoTest::clearEmptiesEverything() {
    Shown memo;
    for (int i = 0; i < 50; ++i)
        memo->AddLine("line");
    // The selection reaches into lines that Clear() removes, so it has to go with them.
    memo->SelectAll();
    memo->Clear();
    QCOMPARE(memo->LineCount(), 1);
    // An empty memo has one line but no bytes. A received empty line, below, does give a line end.
    QCOMPARE(memo->Bytes(), QByteArray());
    QVERIFY(!memo->HasSelection());
    // No frame is run here: Clear() sets the bar's range at once.
    QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
    memo->AddLine("");
    QCOMPARE(memo->Bytes(), QByteArray("\r\n"));
}

// Received lines, typing, deleting, moving and resizing in a random mix: the rows counted
// for the scroll bar always match the lines laid out afresh, and the cursor stays in the text.
void MemoTest::anyMixOfEditsKeepsRowsAndCursorSound() {
    Shown memo(12, 4);
    // The seed is fixed so that a failing step comes again on the next run.
    std::mt19937 random(11);
    const QList<QByteArray> received = {"",
                                        "short",
                                        "A\r\nB\nC\rD",
                                        "a b c d e f g h i j k l",
                                        "0123456789012345678901234567",
                                        "tab\tand\tmore\n"};
    const QList<Qt::Key> keys = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,
                                 Qt::Key_Down,   Qt::Key_Home,     Qt::Key_End,
                                 Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace,
                                 Qt::Key_Delete, Qt::Key_Return};
    const QList<Qt::KeyboardModifiers> modifiers = {Qt::NoModifier, Qt::ShiftModifier,
                                                    Qt::ControlModifier,
                                                    Qt::ControlModifier | Qt::ShiftModifier};
    for (int step = 0; step < 3000; ++step) {
        switch (random() % 6) {
        case 0:
            if (random() % 2)
                memo->AddLine(received[int(random() % received.size())]);
            else
                memo->ContinueLine(received[int(random() % received.size())]);
            break;
        case 1:
            Type(*memo, QStringLiteral("x y\t"));
            break;
        case 2:
        case 3:
            Key(*memo, keys[int(random() % keys.size())],
                modifiers[int(random() % modifiers.size())]);
            break;
        case 4:
            // Rows run from -1 to 3 and cells from 0 to 15, so some clicks fall above the text or
            // past its 12 columns.
            QTest::mouseClick(memo->viewport(), Qt::LeftButton,
                              random() % 2 ? Qt::ShiftModifier : Qt::NoModifier,
                              memo.CellCentre(int(random() % 5) - 1, int(random() % 16)));
            break;
        case 5:
            // About 25 resizes and a dozen clears fall among the 3000 steps, rare enough for text
            // to build up between them.
            if (random() % 20 == 0)
                memo->resize(memo->width() + (random() % 2 ? 13 : -13), memo->height());
            else if (random() % 40 == 0)
                memo->Clear();
            break;
        }
        // Checked after every step, so that a failure points to the edit that caused it.
        const ostrel::TMemoText& text = memo->Text();
        std::int64_t rows = 0;
        for (qsizetype line = 0; line < text.LineCount(); ++line)
            rows += ostrel::CountRows(text.Line(line), memo->Columns());
        QCOMPARE(memo->RowCount(), rows);
        QCOMPARE(text.Clamp(memo->CursorPosition()), memo->CursorPosition());
        QVERIFY(!memo->VisibleRows().isEmpty());
    }
}

OSTREL_WIDGET_TEST_MAIN(MemoTest)
#include "memo_test.moc"
