// The find bar beyond the memo, in the day's log, and the new lines' mark at the memo's foot.
#include "controls/find_bar.h"
#include "controls/memo.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// A day's log that an earlier run of the day left: windows-1251, CR LF, one line stamped.
const QByteArray EarlierRun = "\xC2\xF5\xEE\xE4 101\r\n"                     // "Вход 101"
                              "05.03.2004 09:12:33.250 \xC8\xF1\xF5 555\r\n" // "Исх 555"
                              "\xE2\xF5\xEE\xE4 103\r\n";                    // "вход 103"

struct DayRig {
    Fixture f;
    TMemo& memo = *f.main->Memo;
    TFindBar& bar = *f.main->FindBar;

    explicit DayRig(const QByteArray& earlier = EarlierRun) {
        const QString log = f.LogBase("20040305") + QStringLiteral(".log");
        QDir().mkpath(QFileInfo(log).absolutePath());
        WriteFile(log, earlier);
        f.Show();
        Activate(*f.main, "btnStart");
    }
    void Deliver(const QByteArray& line) { f.port->Deliver(line); }
    void Look(const QString& text) {
        memo.setFocus();
        QTest::keyClick(&memo, Qt::Key_F, Qt::ControlModifier);
        bar.Text()->setText(text);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        OSTREL_TRY_VERIFY(!bar.Searching());
    }
    bool InLog() const { return bar.LogMatch()->isVisible(); }
};

QToolButton* Mark(TMemo& memo) {
    return memo.findChild<QToolButton*>(QStringLiteral("NewLinesMark"));
}

// The memo has drawn its frame: the scroll bar stands where the lines so far put it.
void Settle(TMemo& memo) {
    memo.Frames().RunFrame();
}

} // namespace

class FindDayLogTest : public QObject {
    Q_OBJECT

private slots:
    void findsAnEarlierRunsLineInTheLog();
    void goesRoundTheLogAndTheMemoInTurn();
    void findsLinesTheMemoLetGo();
    void findsLinesTheCopyTook();
    void newLinesMarkWhileTheViewIsHeld();
};

void FindDayLogTest::findsAnEarlierRunsLineInTheLog() {
    DayRig rig;
    rig.Deliver("\xCE\xF2\xE1\xEE\xE9 777"); // "Отбой 777", this run's
    rig.Look(QStringLiteral("555"));
    rig.Key(Qt::Key_F3);
    QCOMPARE(rig.bar.Outcome(), QString());
    QVERIFY(rig.InLog());
    const QString shown = rig.bar.LogMatch()->toolTip();
    QVERIFY2(shown.contains(QStringLiteral("2")) && shown.contains(QStringLiteral("09:12:33")) &&
                 shown.contains(QStringLiteral("Исх 555")),
             qPrintable(shown));
    const QLabel& row = *rig.bar.LogMatch();
    QVERIFY(row.width() > 200);
    QVERIFY(row.fontMetrics().horizontalAdvance(row.text()) <= row.width());
    QVERIFY(row.text().startsWith(QStringLiteral("Log-файл, строка 2 (09:12:33):")));
    // The bar gives itself a second row; the memo is above both.
    QCOMPARE(rig.memo.geometry().bottom(), rig.bar.geometry().top() - 1);
    QCOMPARE(rig.bar.geometry().bottom(), 38 + 274 - 1);
    QTest::mouseClick(rig.bar.OpenLog(), Qt::LeftButton);
    QCOMPARE(rig.f.shell.Opened.size(), 1);
    QVERIFY(rig.f.shell.Opened.first().endsWith(QStringLiteral("ATS_20040305.log")));

    // A text found nowhere, and one typed anew, close the row.
    rig.bar.Text()->setText(QStringLiteral("999"));
    QVERIFY(!rig.InLog());
    rig.Key(Qt::Key_F3);
    QCOMPARE(rig.bar.Outcome(), QStringLiteral("Не найдено"));
    QCOMPARE(rig.memo.geometry().bottom(), rig.bar.geometry().top() - 1);
}

// Forward: the memo after the selection, the earlier runs, the memo from its start; backward
// the other way. A line of this run, in the log too, is found only in the memo.
void FindDayLogTest::goesRoundTheLogAndTheMemoInTurn() {
    DayRig rig;
    rig.Deliver("\xC2\xF5\xEE\xE4 201"); // "Вход 201"
    rig.Deliver("x");
    rig.Look(QStringLiteral("вход"));
    rig.memo.SetCursorPosition({1, 0});
    const auto where = [&rig] {
        return rig.InLog() ? rig.bar.LogMatch()->text().section(u':', 0, 0)
                           : QStringLiteral("memo %1").arg(rig.memo.CursorPosition().Line);
    };
    QStringList forward;
    for (int step = 0; step < 4; ++step) {
        rig.Key(Qt::Key_F3);
        forward << where();
    }
    QCOMPARE(forward, (QStringList{QStringLiteral("Log-файл, строка 1"),
                                   QStringLiteral("Log-файл, строка 3"), QStringLiteral("memo 0"),
                                   QStringLiteral("Log-файл, строка 1")}));
    QStringList backward;
    for (int step = 0; step < 3; ++step) {
        rig.Key(Qt::Key_F3, Qt::ShiftModifier);
        backward << where();
    }
    QCOMPARE(backward, (QStringList{QStringLiteral("memo 0"), QStringLiteral("Log-файл, строка 3"),
                                    QStringLiteral("Log-файл, строка 1")}));
}

// Lines the memo let go past its bound are the log's part now, and found there once.
void FindDayLogTest::findsLinesTheMemoLetGo() {
    DayRig rig;
    rig.memo.SetBound(0, 8);
    for (int line = 0; line < 12; ++line)
        rig.Deliver(QByteArray("rec ") + QByteArray::number(100 + line));
    QVERIFY(rig.memo.Text().Line(0) != "rec 100");
    rig.Look(QStringLiteral("rec 101"));
    rig.Key(Qt::Key_F3);
    QVERIFY(rig.InLog());
    QVERIFY2(rig.bar.LogMatch()->text().startsWith(QStringLiteral("Log-файл, строка 5:")),
             qPrintable(rig.bar.LogMatch()->text()));
    // One still in the memo is found there alone, however often.
    rig.bar.Text()->setText(QStringLiteral("rec 111"));
    for (int step = 0; step < 2; ++step) {
        rig.Key(Qt::Key_F3);
        QVERIFY(!rig.InLog());
        QCOMPARE(rig.memo.SelectedText(), QStringLiteral("rec 111"));
    }
}

// The day's copy takes the memo's lines and clears it: they are the log's part then.
void FindDayLogTest::findsLinesTheCopyTook() {
    DayRig rig;
    rig.Deliver("rec 100");
    rig.f.engine->SaveDoubleLog();
    QCOMPARE(rig.memo.LineCount(), 1);
    rig.Deliver("rec 200");
    rig.Look(QStringLiteral("rec 100"));
    rig.Key(Qt::Key_F3);
    QVERIFY(rig.InLog());
    QVERIFY2(rig.bar.LogMatch()->text().startsWith(QStringLiteral("Log-файл, строка 4:")),
             qPrintable(rig.bar.LogMatch()->text()));
    rig.bar.Text()->setText(QStringLiteral("rec 200"));
    for (int step = 0; step < 2; ++step) {
        rig.Key(Qt::Key_F3);
        QVERIFY(!rig.InLog());
        QCOMPARE(rig.memo.SelectedText(), QStringLiteral("rec 200"));
    }
}

void FindDayLogTest::newLinesMarkWhileTheViewIsHeld() {
    DayRig rig;
    QToolButton* const mark = Mark(rig.memo);
    QVERIFY(mark);
    QScrollBar* const bar = rig.memo.verticalScrollBar();
    for (int line = 0; line < 60; ++line)
        rig.Deliver(QByteArray("line ") + QByteArray::number(line));
    Settle(rig.memo);
    // Following: lines come, no mark.
    rig.Deliver("more");
    Settle(rig.memo);
    QVERIFY(!mark->isVisible());
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled back: the next line brings the mark; End follows again and hides it.
    bar->setValue(0);
    rig.Deliver("while held");
    QVERIFY(mark->isVisible());
    QVERIFY(rig.memo.viewport()->geometry().contains(mark->geometry()));
    rig.memo.setFocus();
    QTest::keyClick(&rig.memo, Qt::Key_End);
    Settle(rig.memo);
    QVERIFY(!mark->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    rig.Deliver("followed");
    Settle(rig.memo);
    QVERIFY(!mark->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(rig.memo.VisibleRows().contains(QStringLiteral("followed")));

    // A find moves the view away; a click on the mark brings it back.
    rig.Look(QStringLiteral("line 3"));
    rig.Key(Qt::Key_F3);
    QCOMPARE(rig.memo.SelectedText(), QStringLiteral("line 3"));
    QVERIFY(bar->value() < bar->maximum());
    rig.Deliver("after the find");
    QVERIFY(mark->isVisible());
    // The bar's second row takes room from the memo; the mark stays at its foot, in view.
    rig.bar.Text()->setText(QStringLiteral("555"));
    rig.Key(Qt::Key_F3);
    QVERIFY(rig.InLog());
    QVERIFY(mark->isVisible());
    QVERIFY(rig.memo.viewport()->geometry().contains(mark->geometry()));
    QTest::mouseClick(mark, Qt::LeftButton);
    Settle(rig.memo);
    QVERIFY(!mark->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(rig.memo.VisibleRows().contains(QStringLiteral("after the find")));
}

OSTREL_WIDGET_TEST_MAIN(FindDayLogTest)
#include "find_day_log_test.moc"
