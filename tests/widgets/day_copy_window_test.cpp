#include "controls/memo.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The program run again on the fixture's folder and started, as at the next start of the day.
void StartAnew(Fixture& f) {
    f.main.reset();
    f.engine = std::make_unique<TCEngine>(f.Environment());
    f.Open();
    f.Show();
    Activate(*f.main, QStringLiteral("btnStart"));
    QCOMPARE(f.engine->State(), TRecordState::rsStarted);
}

void Type(Fixture& f, const QString& text) {
    TMemo* memo = f.main->Memo;
    memo->SetCursorPosition(memo->Text().End());
    QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, text, Qt::NoModifier);
}

QString Day(const Fixture& f, const char* extension) {
    return f.LogBase("20040305") + QString::fromLatin1(extension);
}

} // namespace

class DayCopyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theCopyAfterTwoRunsHoldsBothAndWhatWasTyped();
    void theMemosBoundKeepsTheCopyWhole();
};

void DayCopyWindowTest::theCopyAfterTwoRunsHoldsBothAndWhatWasTyped() {
    Fixture f;
    StartAnew(f);
    f.port->Deliver("a call of the morning");
    Type(f, QStringLiteral("утро"));
    QVERIFY(f.main->close());
    QCOMPARE(ReadFile(Day(f, ".txt")), QByteArray("a call of the morning\r\n\xF3\xF2\xF0\xEE\r\n"));

    StartAnew(f);
    f.port->Deliver("a call of the afternoon");
    Type(f, QStringLiteral("checked"));
    QVERIFY(f.main->close());
    QCOMPARE(ReadFile(Day(f, ".txt")), QByteArray("a call of the morning\r\n\xF3\xF2\xF0\xEE\r\n"
                                                  "a call of the afternoon\r\nchecked\r\n"));
    QCOMPARE(ReadFile(Day(f, ".log")),
             QByteArray("a call of the morning\r\na call of the afternoon\r\n"));
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void DayCopyWindowTest::theMemosBoundKeepsTheCopyWhole() {
    Fixture f;
    StartAnew(f);
    TMemo& memo = *f.main->Memo;
    memo.SetBound(400, 0); // a few lines, so that lines leave it early
    for (int i = 0; i < 100; ++i)
        f.port->Deliver("call record " + QByteArray::number(i));
    const QByteArray log = ReadFile(Day(f, ".log"));
    QVERIFY(memo.Bytes().size() <= 400);
    // The lines that left are on disk already, the memo holds the newest.
    QCOMPARE(ReadFile(Day(f, ".txt")) + memo.Bytes(), log);

    // "Сохранить" saves what the memo shows.
    const QString saved = f.dir.File(QStringLiteral("saved.txt"));
    f.dialogs.SaveAnswers.push_back(saved);
    QTest::mouseClick(f.main->findChild<QToolButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(ReadFile(saved), memo.Bytes());

    // At midnight the copy holds the whole day.
    f.clock.Set(QDateTime(QDate(2004, 3, 6), QTime(0, 0, 30)));
    f.engine->RolloverTimerTick();
    QCOMPARE(ReadFile(Day(f, ".txt")), log);
    QCOMPARE(memo.Bytes(), QByteArray());
    QVERIFY(f.dialogs.Errors.isEmpty());
}

OSTREL_WIDGET_TEST_MAIN(DayCopyWindowTest)
#include "day_copy_window_test.moc"
