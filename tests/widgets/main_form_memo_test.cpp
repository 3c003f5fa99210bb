/*
 * Checks how received bytes become lines of the memo and how the memo is saved to a file. The
 * tests show the window, start recording with btnStart and deliver bytes through the fake port,
 * then compare MemoText() or the saved file byte for byte. A save takes its path from the scripted
 * dialog, so an answer must be in SaveAnswers before btnSave is pressed; without one the dialog
 * counts as cancelled. The engine's save counter, which numbers the suggested names, is followed
 * through success, cancelling, failure and the change of day.
 */
#include "controls/memo.h"
#include "forms/main_tool_bar.h"
#include "support/small_disk.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QScopeGuard>

#include <sys/stat.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Starts at 1, so the zero byte is left out. The loop counter is an int because a byte would wrap
// before reaching 256. The result holds 0x0A and 0x0D in its middle and ends with 0xFF, so it has
// no line end to trim.
QByteArray AllBytes() {
    QByteArray bytes;
    for (int value = 1; value < 256; ++value)
        bytes += char(value);
    return bytes;
}

} // namespace

class MainFormMemoTest : public QObject {
    Q_OBJECT

private slots:
    void memoLines_data();
    void memoLines();
    void typedTextIsSavedWithLines();

    void saveDialogSuggestsNumberedNames();
    void failedSaveKeepsCounter();
    void saveOnAFullDiskKeepsTheEarlierFile();
    void savedFileIsAsPrivateAsTheLog_data();
    void savedFileIsAsPrivateAsTheLog();
};

// Each item of "received" is one delivery from the port and gives one memo entry closed by CR LF.
// An empty "firstLine" means the visible row is not compared.
void MainFormMemoTest::memoLines_data() {
    QTest::addColumn<QList<QByteArray>>("received");
    QTest::addColumn<QByteArray>("memoText");
    QTest::addColumn<QString>("firstLine");

    // Six bytes come in and five stay: the whole run of CR and LF at the end goes, then a single
    // CR LF is added.
    QTest::newRow("trailing line ends trimmed")
        << QList<QByteArray>{"ABC\r\n\r"} << QByteArray("ABC\r\n") << "ABC";
    // A delivery of nothing but a line end is not dropped; it leaves an empty line.
    QTest::newRow("empty line first")
        << QList<QByteArray>{"\r\n", "ABC"} << QByteArray("\r\nABC\r\n") << "";
    // The bytes are Windows-1251: C0 C1 C2 is АБВ and A8 B8 is Ёё. The memo's text keeps the bytes
    // while its visible row shows the letters.
    QTest::newRow("cyrillic") << QList<QByteArray>{"\xC0\xC1\xC2 \xE0\xE1\xE2 \xA8\xB8"}
                              << QByteArray("\xC0\xC1\xC2 \xE0\xE1\xE2 \xA8\xB8\r\n")
                              << "АБВ абв Ёё";
    QTest::newRow("every byte") << QList<QByteArray>{AllBytes(), "next"}
                                << AllBytes() + "\r\nnext\r\n"
                                << "";
    // Only line ends at the end of a delivery are trimmed. Those inside stay as they came, CR LF,
    // LF or CR, and the first of them already ends the visible row, which is therefore "A".
    QTest::newRow("line ends inside")
        << QList<QByteArray>{"A\r\nB\nC\rD", "E"} << QByteArray("A\r\nB\nC\rD\r\nE\r\n") << "A";
}

void MainFormMemoTest::memoLines() {
    QFETCH(QList<QByteArray>, received);
    QFETCH(QByteArray, memoText);
    QFETCH(QString, firstLine);

    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    for (const QByteArray& bytes : received)
        f.port->Deliver(bytes);
    QCOMPARE(f.main->MemoText(), memoText);
    if (!firstLine.isEmpty())
        QCOMPARE(f.main->Memo->VisibleRows().value(0), firstLine);
}

void MainFormMemoTest::typedTextIsSavedWithLines() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    f.port->Deliver("first");
    TMemo& memo = *f.main->Memo;
    // Puts the typed word after "first" and its line end; the expected text depends on this place.
    memo.SetCursorPosition(memo.Text().End());
    // One key event carries the whole word as its text, so the test needs no keyboard layout with
    // Cyrillic letters.
    QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QStringLiteral("заметка"),
                        Qt::NoModifier);
    f.port->Deliver("second");
    // The typed word had no line end of its own, yet "second" must start on a new line, so a CR LF
    // is expected between them. The word itself is expected as Windows-1251 bytes.
    QCOMPARE(f.main->MemoText(), QByteArray("first\r\n\xE7\xE0\xEC\xE5\xF2\xEA\xE0\r\nsecond\r\n"));

    f.main->ClearMemo();
    QCOMPARE(f.main->MemoText(), QByteArray());
    // A lone line end after clearing must give exactly one empty line, with nothing left over from
    // the typed text.
    f.port->Deliver("\r\n");
    QCOMPARE(f.main->MemoText(), QByteArray("\r\n"));
}

void MainFormMemoTest::saveDialogSuggestsNumberedNames() {
    Fixture f;
    f.Show();
    // Nothing has been recorded yet, so the dialog opens with an empty name. No answer is queued,
    // which cancels it.
    Activate(*f.main, "btnSave");
    QCOMPARE(f.dialogs.SuggestedNames, QStringList{QString()});
    QCOMPARE(f.dialogs.LastFilter, QStringLiteral("Текстовые файлы (*.txt)"));
    QCOMPARE(f.dialogs.LastSuffix, QStringLiteral("txt"));

    Activate(*f.main, "btnStart");
    f.port->Deliver("\xCB\xE8\xED\xE8\xFF 1");
    const QString saved = f.dir.File(QStringLiteral("saved.txt"));
    f.dialogs.SaveAnswers.push_back(saved);
    Activate(*f.main, "btnSave");
    // The file gets the received bytes unchanged, not a UTF-8 form of the letters.
    QCOMPARE(ReadFile(saved), QByteArray("\xCB\xE8\xED\xE8\xFF 1\r\n"));
    Activate(*f.main, "btnSave"); // cancelled
    Activate(*f.main, "btnSave");

    // After midnight the copy of the day sets the counter back.
    f.clock.Set(QDateTime(QDate(2004, 3, 6), QTime(0, 0, 30)));
    f.engine->RolloverTimerTick();
    Activate(*f.main, "btnSave");

    const QString day = f.LogBase("20040305");
    // Five presses of btnSave, five names: empty before the start, _1 which is saved, _2 which is
    // cancelled, _2 again because cancelling does not use up a number, and _1 under the new date.
    QCOMPARE(f.dialogs.SuggestedNames,
             (QStringList{QString(), day + "_1.txt", day + "_2.txt", day + "_2.txt",
                          f.LogBase("20040306") + "_1.txt"}));
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void MainFormMemoTest::failedSaveKeepsCounter() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    f.port->Deliver("line");
    const QString saved = f.dir.File(QStringLiteral("saved.txt"));
    WriteFile(saved, "earlier");
    // The folder does not exist, so the write fails: one error is shown and the number stays 1 for
    // the next try.
    f.dialogs.SaveAnswers.push_back(f.dir.File(QStringLiteral("missing/folder/file.txt")));
    Activate(*f.main, "btnSave");
    QCOMPARE(f.dialogs.Errors.size(), 1);
    QCOMPARE(f.engine->SaveCounter(), 1);

    f.dialogs.SaveAnswers.push_back(saved);
    Activate(*f.main, "btnSave");
    // The second try replaces the earlier contents entirely and only now moves the counter to 2.
    QCOMPARE(ReadFile(saved), QByteArray("line\r\n"));
    QCOMPARE(f.engine->SaveCounter(), 2);
}

void MainFormMemoTest::saveOnAFullDiskKeepsTheEarlierFile() {
    Fixture f;
    SmallDisk disk(f.dir.File(QStringLiteral("disk")), 64);
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Reason()));
    f.Show();
    Activate(*f.main, "btnStart");
    f.port->Deliver("line");
    const QString saved = disk.Path() + QStringLiteral("/saved.txt");
    // The earlier file has to be written before Fill(), while the disk still has room.
    WriteFile(saved, "earlier");
    disk.Fill();
    f.dialogs.SaveAnswers.push_back(saved);
    Activate(*f.main, "btnSave");
    // The second line of the message is the system's own text for a full disk, so it stays in
    // English.
    QCOMPARE(
        f.dialogs.Errors,
        QStringList{QStringLiteral("Не удаётся сохранить файл \"%1\".\nNo space left on device")
                        .arg(saved)});
    QCOMPARE(ReadFile(saved), QByteArray("earlier"));
    // Hidden files are listed too, so that a temporary file left behind by the failed save would
    // show up here.
    QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral(".filler"), QStringLiteral("saved.txt")}));
    QCOMPARE(f.engine->SaveCounter(), 1);
}

// A new file gets 0640 less the umask's bits: 022 and 002 take nothing from it, 077 leaves 0600. A
// file already there keeps its own mode whatever the umask, so 0644 stays 0644.
void MainFormMemoTest::savedFileIsAsPrivateAsTheLog_data() {
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("earlierMode"); // -1: no file there
    QTest::addColumn<int>("mode");
    QTest::newRow("new, umask 022") << 0022 << -1 << 0640;
    QTest::newRow("new, umask 002") << 0002 << -1 << 0640;
    QTest::newRow("new, umask 077 is stricter") << 0077 << -1 << 0600;
    QTest::newRow("overwritten keeps 0644") << 0022 << 0644 << 0644;
    QTest::newRow("overwritten keeps 0600") << 0022 << 0600 << 0600;
}

void MainFormMemoTest::savedFileIsAsPrivateAsTheLog() {
    QFETCH(int, umask);
    QFETCH(int, earlierMode);
    QFETCH(int, mode);
    Fixture f;
    f.Show();
    const QString saved = f.dir.File(QStringLiteral("saved.txt"));
    if (earlierMode >= 0) {
        WriteFile(saved, "earlier");
        // Sets the mode outright, since the mode WriteFile leaves depends on the umask the test
        // was started with.
        QCOMPARE(::chmod(QFile::encodeName(saved).constData(), mode_t(earlierMode)), 0);
    }
    const mode_t before = ::umask(mode_t(umask));
    // The umask belongs to the whole process. The guard puts it back even when a failed QCOMPARE
    // returns early, so later rows are not affected.
    const auto restore = qScopeGuard([before] { ::umask(before); });
    Activate(*f.main, "btnStart");
    f.port->Deliver("8495123456");
    f.dialogs.SaveAnswers.push_back(saved);
    Activate(*f.main, "btnSave");
    QVERIFY(f.dialogs.Errors.isEmpty());
    QCOMPARE(ReadFile(saved), QByteArray("8495123456\r\n"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(saved).constData(), &info), 0);
    // The mask drops the file type from st_mode and keeps the permission and special bits.
    QCOMPARE(int(info.st_mode & 07777), mode);
}

OSTREL_WIDGET_TEST_MAIN(MainFormMemoTest)
#include "main_form_memo_test.moc"
