/*
 * Drives the main window's find bar with key presses and clicks and reads the outcome from the
 * memo: its selection, cursor, highlighted text and the pixels behind its cells. FindRig delivers
 * three windows-1251 lines and opens the bar; the UTF-8 test prepares its own window, its bytes
 * being in another encoding. The marking tests compare colours that CellColour takes before and
 * after a text is typed.
 */
#include "controls/find_bar.h"
#include "controls/memo.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// A window with records received, the find bar opened by its key and `text` typed into it.
struct FindRig {
    // Stays first: members are initialised in this order, and memo and bar are references reached
    // through f.
    Fixture f;
    TMemo& memo = *f.main->Memo;
    TFindBar& bar = *f.main->FindBar;

    explicit FindRig(const QByteArray& typed = {}) {
        f.Show();
        Activate(*f.main, "btnStart");
        // Windows-1251: "Вход 101", "Исход 102", "вход 103"
        for (const QByteArray& line :
             {QByteArray("\xC2\xF5\xEE\xE4 101"), QByteArray("\xC8\xF1\xF5\xEE\xE4 102"),
              QByteArray("\xE2\xF5\xEE\xE4 103")})
            f.port->Deliver(line);
        memo.setFocus();
        QTest::keyClick(&memo, Qt::Key_F, Qt::ControlModifier);
        if (!typed.isEmpty())
            bar.Text()->insert(QString::fromUtf8(typed)); // as typed: keyClicks takes Latin-1 only
    }
    // The key goes to whichever widget has the focus, so a test picks the bar's field or the memo
    // by moving the focus first.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

// The colour in the middle of a memo's cell.
QColor CellColour(TMemo& memo, int row, int cell) {
    const QImage shot = memo.viewport()->grab().toImage();
    const QFontMetricsF metrics(memo.font());
    const int x = 2 + int((cell + 0.5) * metrics.horizontalAdvance(QLatin1Char('0')));
    // Row heights are rounded up to whole pixels: with a spacing of 14.2, row 2 gives 1 + 2 * 15 +
    // 1 = 32, close to the row's top edge.
    const int y = 1 + row * int(std::ceil(metrics.lineSpacing())) + 1;
    return shot.pixelColor(x, y);
}

} // namespace

class FindBarTest : public QObject {
    Q_OBJECT

private slots:
    void opensUnderTheMemoAndClosesWithEsc();
    void findsWithTheKeysAndButtons();
    void matchCase();
    void marksEveryMatchInView();
    void marksMatchesByTheirCellsInUtf8();
};

void FindBarTest::opensUnderTheMemoAndClosesWithEsc() {
    FindRig rig;
    const QRect memoPlace(0, 38, 472, 274);
    QVERIFY(rig.bar.isVisible());
    QVERIFY(rig.bar.Text()->hasFocus());
    // QRect's bottom is top + height - 1, here 311. The bar ends where the memo did, and the memo
    // gives up the height.
    QCOMPARE(rig.bar.geometry().bottom(), memoPlace.bottom());
    QCOMPARE(rig.memo.geometry().bottom(), rig.bar.geometry().top() - 1);

    rig.bar.Text()->insert(QStringLiteral("вход"));
    QCOMPARE(rig.memo.Highlight().Text, QStringLiteral("вход"));
    rig.Key(Qt::Key_Escape);
    QVERIFY(!rig.bar.isVisible());
    QCOMPARE(rig.memo.geometry(), memoPlace);
    QVERIFY(rig.memo.Highlight().Text.isEmpty());
    QVERIFY(rig.memo.hasFocus());

    // Opened again, the last text is offered, selected, and its matches are marked again.
    QTest::keyClick(&rig.memo, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(rig.bar.Text()->selectedText(), QStringLiteral("вход"));
    QCOMPARE(rig.memo.Highlight().Text, QStringLiteral("вход"));
}

void FindBarTest::findsWithTheKeysAndButtons() {
    FindRig rig("ход");
    rig.Key(Qt::Key_Return);
    QCOMPARE(rig.memo.SelectedText(), QStringLiteral("ход"));
    // The cursor stands after the match: "ход" fills columns 1 to 3 here, hence 4, and columns 2
    // to 4 of "Исход 102", hence 5.
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{0, 4}));
    // F3 from the memo too.
    rig.memo.setFocus();
    rig.Key(Qt::Key_F3);
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{1, 5}));
    rig.Key(Qt::Key_F3);
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{2, 4}));
    rig.Key(Qt::Key_F3);
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{0, 4}));
    rig.Key(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{2, 4}));
    QTest::mouseClick(rig.bar.Up(), Qt::LeftButton);
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{1, 5}));
    QTest::mouseClick(rig.bar.Down(), Qt::LeftButton);
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{2, 4}));
    QCOMPARE(rig.bar.Outcome(), QString());

    // No line holds the whole of "выход", so the search fails and leaves the cursor at the earlier
    // match.
    rig.bar.Text()->setText(QStringLiteral("выход"));
    rig.Key(Qt::Key_F3);
    QCOMPARE(rig.bar.Outcome(), QStringLiteral("Не найдено"));
    QCOMPARE(rig.memo.CursorPosition(), (MemoPosition{2, 4}));
}

void FindBarTest::matchCase() {
    FindRig rig("Вход");
    rig.bar.MatchCase()->setChecked(true);
    for (int round = 0; round < 2; ++round) {
        rig.Key(Qt::Key_F3);
        QCOMPARE(rig.memo.SelectedText(), QStringLiteral("Вход"));
        QCOMPARE(rig.memo.CursorPosition().Line, 0);
    }
}

// The marks lie behind the matches' cells, and only there.
void FindBarTest::marksEveryMatchInView() {
    FindRig rig;
    const auto cellColour = [&rig](int row, int cell) { return CellColour(rig.memo, row, cell); };
    // Taken before typing, from a cell the match will cover, so that the mark accounts for the
    // later difference.
    const QColor plain = cellColour(0, 1);
    rig.bar.Text()->insert(QStringLiteral("ход"));
    for (int row = 0; row < 3; ++row) {
        // "Исход" has one letter more before "ход". The match covers first to first + 2, and first
        // + 4 is the digit after the space.
        const int first = row == 1 ? 2 : 1;
        QVERIFY2(cellColour(row, first) != plain, qPrintable(QString::number(row)));
        QVERIFY2(cellColour(row, first + 2) != plain, qPrintable(QString::number(row)));
        QCOMPARE(cellColour(row, first + 4), plain);
    }
    QCOMPARE(cellColour(0, 0), plain);
}

// A character's bytes share its cell, so a match after Cyrillic text is marked where it shows.
void FindBarTest::marksMatchesByTheirCellsInUtf8() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    TMemo& memo = *f.main->Memo;
    memo.SetCodePage(TCodePage::Utf8);
    f.port->Deliver(QByteArray("Вход 101")); // 4 letters of 2 bytes each
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_F, Qt::ControlModifier);
    const QColor plain = CellColour(memo, 0, 1);
    f.main->FindBar->Text()->insert(QStringLiteral("101"));
    // Four letters and a space fill cells 0 to 4, so "101" shows in cells 5 to 7. Its bytes are 9
    // to 11; marks placed by byte would colour cell 9, checked below.
    for (int cell = 5; cell < 8; ++cell)
        QVERIFY2(CellColour(memo, 0, cell) != plain, qPrintable(QString::number(cell)));
    QCOMPARE(CellColour(memo, 0, 4), plain);
    QCOMPARE(CellColour(memo, 0, 9), plain);
}

OSTREL_WIDGET_TEST_MAIN(FindBarTest)
#include "find_bar_test.moc"
