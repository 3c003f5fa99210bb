/*
 * Fills a memo past a limit on its bytes, its lines or both, and checks that the text that left
 * plus the text that stayed is what was put in, in the same order. Bounded sets the limit and
 * connects to LinesLeft before the first line arrives, so its buffer misses nothing. The tests
 * compare that buffer, the memo's bytes, its view and its cursor with what they put in.
 */
#include "controls/memo.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <random>

using ostrel::MemoPosition;
using ostrel::TMemo;

namespace {

// A small memo shown with a bound; what leaves it is gathered as the day's copy gets it.
struct Bounded {
    std::unique_ptr<TMemo> memo = std::make_unique<TMemo>();
    QByteArray left;

    // A zero puts no limit on that measure. The connection keeps this object's address, so a
    // Bounded has to stay where it was built.
    Bounded(qsizetype bytes, qsizetype lines) {
        memo->SetBound(bytes, lines);
        QObject::connect(memo.get(), &TMemo::LinesLeft,
                         [this](const QByteArray& lines) { left += lines; });
        memo->resize(300, 120);
        memo->show();
        QVERIFY(ostrel::test::WindowExposed(memo.get()));
    }
    TMemo* operator->() { return memo.get(); }
};

} // namespace

class MemoBoundTest : public QObject {
    Q_OBJECT
private slots:
    void whatLeavesAndWhatStaysAreTheWholeTextInOrder_data();
    void whatLeavesAndWhatStaysAreTheWholeTextInOrder();
    void aLineThatNeverEndsGivesItsHead();
    void theViewTheCursorAndTheSelectionStayOnTheirText();
    void editsAndTrimsKeepRowsAndSizeSound();
};

void MemoBoundTest::whatLeavesAndWhatStaysAreTheWholeTextInOrder_data() {
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<qsizetype>("lines");
    QTest::newRow("by bytes") << qsizetype(400) << qsizetype(0);
    QTest::newRow("by lines") << qsizetype(0) << qsizetype(12);
    // Here the line limit is met first: eleven records of at most 15 bytes beside the empty last
    // line, plus up to two rests of 13, make 191 bytes.
    QTest::newRow("both") << qsizetype(400) << qsizetype(12);
}

void MemoBoundTest::whatLeavesAndWhatStaysAreTheWholeTextInOrder() {
    QFETCH(qsizetype, bytes);
    QFETCH(qsizetype, lines);
    Bounded memo(bytes, lines);
    QByteArray all;
    for (int i = 0; i < 200; ++i) {
        const QByteArray line = "call " + QByteArray::number(i) + " \xC2\xF5\xEE\xE4";
        memo->AddLine(line);
        all += line;
        // A record cut into chunks goes on across the lines that leave.
        if (i % 7 == 0) {
            memo->ContinueLine(" and its rest");
            all += " and its rest";
        }
        // The line end comes after the rest, since ContinueLine puts its bytes before the CR LF
        // that closes the received line.
        all += "\r\n";
        if (bytes > 0)
            QVERIFY(memo->Bytes().size() <= bytes);
        if (lines > 0)
            QVERIFY(memo->LineCount() <= lines);
    }
    // What the user types stays with the newest lines.
    memo->SetCursorPosition(memo->Text().End());
    memo->InsertText(QStringLiteral("typed"));
    // Bytes() closes an unfinished last line with CR LF, so the expected text gets one too.
    all += "typed\r\n";
    QVERIFY(!memo.left.isEmpty());
    QCOMPARE(memo.left + memo->Bytes(), all);
    QCOMPARE(memo->Text().ByteSize(), memo->Bytes().size());
}

void MemoBoundTest::aLineThatNeverEndsGivesItsHead() {
    // Records ended by LF alone, sent without a pause: one line of the memo all day.
    Bounded memo(400, 0);
    QByteArray all = "first\n";
    memo->AddLine(all);
    for (int i = 0; i < 100; ++i) {
        const QByteArray record = "record " + QByteArray::number(i) + "\n";
        memo->ContinueLine(record);
        all += record;
        QVERIFY(memo->Bytes().size() <= 400);
    }
    // 998 bytes went in with the closing CR LF, so at least 598 have left, and the cut fell just
    // after an LF.
    QVERIFY(memo.left.endsWith('\n'));
    QCOMPARE(memo.left + memo->Bytes(), all + "\r\n");
    QCOMPARE(memo->Text().ByteSize(), memo->Bytes().size());
    memo->Frames().RunFrame();
    QVERIFY(memo->VisibleRows().contains(QStringLiteral("record 99")));

    // One LF near its start and none after it: the head still goes in one piece.
    memo.left.clear();
    // The buffer was emptied first, so the comparison below holds only if Clear() hands nothing to
    // LinesLeft.
    memo->Clear();
    all = "a\n";
    // Cutting after the LF could free just 2 of the 1004 bytes, so the cut has to fall among the
    // digits.
    memo->AddLine(all);
    for (int i = 0; i < 100; ++i) {
        memo->ContinueLine("0123456789");
        all += "0123456789";
        QVERIFY(memo->Bytes().size() <= 400);
    }
    QCOMPARE(memo.left + memo->Bytes(), all + "\r\n");
}

void MemoBoundTest::theViewTheCursorAndTheSelectionStayOnTheirText() {
    Bounded memo(0, 40);
    // 39 lines and the empty one after them make 40: the memo is full, but nothing has left yet.
    for (int i = 0; i < 39; ++i)
        memo->AddLine("line " + QByteArray::number(i));
    // The user has selected a word in line 30 and reads back from line 25.
    memo->SetCursorPosition({30, 0});
    memo->SetCursorPosition({30, 4}, true);
    QCOMPARE(memo->SelectedText(), QStringLiteral("line"));
    memo->verticalScrollBar()->setValue(25);
    const QStringList reading = memo->VisibleRows();
    QCOMPARE(reading.first(), QStringLiteral("line 25"));

    memo->AddLine("line 39");
    memo->AddLine("line 40"); // past the bound: the oldest lines leave
    QVERIFY(memo.left.startsWith("line 0\r\n"));
    QCOMPARE(memo->VisibleRows(), reading);
    QCOMPARE(memo->SelectedText(), QStringLiteral("line"));
    // The cursor's line number drops by the number of lines that left, so the line is checked by
    // its text.
    QCOMPARE(memo->Text().Line(memo->CursorPosition().Line), QByteArray("line 30"));

    // A cursor on a line that leaves goes to the top.
    memo->SetCursorPosition({0, 3});
    // Counting the line ends that left, not the lines added, keeps the test free of how many leave
    // at a time.
    for (int i = 41; memo.left.count('\n') < 22; ++i)
        memo->AddLine("line " + QByteArray::number(i));
    QCOMPARE(memo->CursorPosition(), MemoPosition{});
    QVERIFY(!memo->HasSelection());
}

void MemoBoundTest::editsAndTrimsKeepRowsAndSizeSound() {
    Bounded memo(600, 30);
    std::mt19937 random(5);
    const QList<QByteArray> received = {"", "short", "A\r\nB\nC\rD", "a b c d e f g h i j k l m n",
                                        "tab\tand\tmore\n"};
    for (int step = 0; step < 3000; ++step) {
        switch (random() % 5) {
        case 0:
        case 1:
            memo->AddLine(received[int(random() % received.size())]);
            break;
        case 2:
            memo->ContinueLine(received[int(random() % received.size())]);
            break;
        case 3:
            memo->InsertText(random() % 2 ? QStringLiteral("x y") : QStringLiteral("p\nq"));
            break;
        case 4: {
            // An empty memo still has one line, so the divisor is never zero. The column may lie
            // past a short line's end, and the cursor must then be held within the text.
            const qsizetype line = qsizetype(random() % std::uint32_t(memo->LineCount()));
            memo->SetCursorPosition({line, qsizetype(random() % 8)}, random() % 2 == 0);
            break;
        }
        }
        const ostrel::TMemoText& text = memo->Text();
        // Rows are counted afresh from the lines, to catch a kept count that missed an edit or a
        // trim.
        std::int64_t rows = 0;
        for (qsizetype line = 0; line < text.LineCount(); ++line)
            rows += ostrel::CountRows(text.Line(line), memo->Columns());
        QCOMPARE(memo->RowCount(), rows);
        QCOMPARE(text.Clamp(memo->CursorPosition()), memo->CursorPosition());
        QCOMPARE(text.ByteSize(), text.Bytes().size());
    }
    QVERIFY(!memo.left.isEmpty());
}

OSTREL_WIDGET_TEST_MAIN(MemoBoundTest)
#include "memo_bound_test.moc"
