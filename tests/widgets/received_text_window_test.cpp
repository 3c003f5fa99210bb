/*
 * Feeds raw bytes through a fake port into the main window and compares the text the memo shows
 * with the bytes kept in the memo, the saved file and the log. The code page comes from the
 * settings file before the window opens in one test, straight from a call in another, and from the
 * setup dialog while recording in the last. Positions in the memo are byte offsets, so multi-byte
 * characters are where display and storage can drift apart. Expected bytes are built from the same
 * chunks that are delivered.
 */
#include "controls/memo.h"
#include "ini/ini_file.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"

#include "widgets/main_form_fixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// One delivery to the port. A row with several chunks tests a record that arrives in pieces.
struct Chunk {
    QByteArray Bytes;
    TChunkEnd End;
};

} // namespace

// QTest keeps column values in a QVariant, so the list type must be registered, at global scope
// and before addColumn or QFETCH uses it.
Q_DECLARE_METATYPE(QList<Chunk>)

class ReceivedTextWindowTest : public QObject {
    Q_OBJECT

private slots:
    void recordsShowInTheChosenCodePage_data();
    void recordsShowInTheChosenCodePage();
    void utf8CharactersAreNeverParted();
    void dialogRowsTakeEffectOnApply();
};

void ReceivedTextWindowTest::recordsShowInTheChosenCodePage_data() {
    // An index of -1 means that no setting is written, which leaves the choice to the program's
    // default.
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QList<Chunk>>("received");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("typedBytes"); // "ё" as the code page has it

    // Byte 98 has no character in windows-1251, so it shows as U+FFFD while the stored byte stays
    // 98.
    QTest::newRow("windows-1251, the default")
        << -1 << QList<Chunk>{{"\xCF\xF0\xE8\xE2\xE5\xF2 \x98", TChunkEnd::Quiet}}
        << QStringLiteral("Привет \uFFFD") << QByteArray("\xB8");
    QTest::newRow("CP866") << 1
                           << QList<Chunk>{{"\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0 \x98\xF1",
                                            TChunkEnd::Quiet}}
                           << QStringLiteral("Привет, мир Шё") << QByteArray("\xF1");
    QTest::newRow("KOI8-R") << 2 << QList<Chunk>{{"\xF0\xD2\xC9\xD7\xC5\xD4", TChunkEnd::Quiet}}
                            << QStringLiteral("Привет") << QByteArray("\xA3");
    // A character cut in two by the chunks, and a byte of no character, kept as it came.
    QTest::newRow("UTF-8")
        << 3
        << QList<Chunk>{{"\xD0\x9F\xD1\x80\xD0", TChunkEnd::Full},
                        {"\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC \xFF!\xC2\xAD",
                         TChunkEnd::Quiet}}
        << QStringLiteral("Привет € \uFFFD!-") << QByteArray("\xD1\x91");
    // ISO-8859-1 has no "ё", so typing it is expected to store a question mark.
    QTest::newRow("ISO-8859-1") << 4 << QList<Chunk>{{"Caf\xE9 \xD7", TChunkEnd::Quiet}}
                                << QStringLiteral("Café ×") << QByteArray("?");
}

// The window shows the bytes in the code page of the settings; the log, the day's copy and
// "Сохранить" keep them as they came, and text typed goes in in that code page.
void ReceivedTextWindowTest::recordsShowInTheChosenCodePage() {
    QFETCH(int, codePage);
    QFETCH(QList<Chunk>, received);
    QFETCH(QString, shown);
    QFETCH(QByteArray, typedBytes);

    auto f = std::make_unique<Fixture>();
    // The setting has to be in the file before Open, because the window is expected to come up
    // with it.
    if (codePage >= 0)
        TIniFile(f->SettingsFile())
            .WriteInteger(QStringLiteral("Log"), QStringLiteral("cmbCodePage_ItemIndex"), codePage);
    f->Open(Fixture::Setup::Dialog);
    f->Show();
    Activate(*f->main, "btnStart");
    QByteArray bytes;
    for (const Chunk& chunk : received) {
        f->port->Deliver(chunk.Bytes, chunk.End);
        // Chunks are joined with nothing between them. In the UTF-8 row the first ends in D0 and
        // the second begins with B8, which make "и" only when they stay adjacent.
        bytes += chunk.Bytes;
    }
    QCOMPARE(f->main->Memo->VisibleRows().value(0), shown);
    QCOMPARE(f->main->Memo->SelectedText(), QString());

    TMemo& memo = *f->main->Memo;
    // The end of the text lies on a new line after the record, so the typed letter gets a line of
    // its own in the expected bytes.
    memo.SetCursorPosition(memo.Text().End());
    memo.InsertText(QStringLiteral("ё"));
    const QByteArray memoBytes = bytes + "\r\n" + typedBytes + "\r\n";
    QCOMPARE(f->main->MemoText(), memoBytes);

    const QString saved = f->dir.File(QStringLiteral("saved.txt"));
    // The answer is queued before the click, since the save dialog takes it while the click is
    // being handled.
    f->dialogs.SaveAnswers.push_back(saved);
    Activate(*f->main, "btnSave");
    QCOMPARE(ReadFile(saved), memoBytes);
    Activate(*f->main, "btnStop");
    // The log holds the received record alone; the letter typed into the memo must not reach it.
    QCOMPARE(ReadFile(f->LogBase("20040305") + QStringLiteral(".log")), bytes + "\r\n");
}

// Moving, wrapping and selecting in UTF-8 take whole characters.
void ReceivedTextWindowTest::utf8CharactersAreNeverParted() {
    TMemo memo;
    memo.SetCodePage(TCodePage::Utf8);
    memo.resize(400, 200);
    memo.show();
    QVERIFY(ostrel::test::WindowExposed(&memo));
    const QByteArray word = "\xD0\x96"; // Ж
    QByteArray line;
    // Three characters more than a row holds. Wrapping by bytes would break the row after half as
    // many letters, as each takes two bytes.
    for (int i = 0; i < memo.Columns() + 3; ++i)
        line += word;
    memo.AddLine(line);
    const QStringList rows = memo.VisibleRows();
    QCOMPARE(rows.value(0), QString(memo.Columns(), u'Ж'));
    QCOMPARE(rows.value(1), QStringLiteral("ЖЖЖ"));

    memo.SetCursorPosition({0, 0});
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    // The second number is a byte offset: one step over a two-byte letter goes from 0 to 2.
    QCOMPARE(memo.CursorPosition(), (MemoPosition{0, 2}));
    QCOMPARE(memo.SelectedText(), QStringLiteral("Ж"));
    memo.SetCursorPosition({0, 4});
    // An input method counts characters.
    QCOMPARE(static_cast<QWidget&>(memo).inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    // From offset 4 the step goes back to 2, and Backspace then removes bytes 0 and 1 together,
    // which leaves the line without its first letter.
    QTest::keyClick(&memo, Qt::Key_Left);
    QCOMPARE(memo.CursorPosition(), (MemoPosition{0, 2}));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(memo.Text().Line(0), line.mid(2));

    // Back in a single-byte code page every byte is a character again.
    memo.SetCodePage(TCodePage::Windows1251);
    // The same two bytes D0 96 now read as two characters, "Р" and an en dash.
    QCOMPARE(memo.VisibleRows().value(0).left(2), QStringLiteral("Р–"));
}

// The dialog's two rows on the "Лог" page reach the engine and the memo with "Применить",
// also while recording.
void ReceivedTextWindowTest::dialogRowsTakeEffectOnApply() {
    Fixture f(Fixture::Setup::Dialog);
    f.Show();
    Activate(*f.main, "btnStart");
    // Arrives before the dialog's changes, so it shows later in UTF-8 but without a time stamp:
    // the code page applies to text already there, stamps to new records.
    f.port->Deliver("\xD0\x96");
    f.setup->show();
    QVERIFY(ostrel::test::WindowExposed(f.setup.get()));
    f.setup->cbxTimeStamps->setChecked(true);
    f.setup->cmbCodePage->setCurrentIndex(int(TCodePage::Utf8));
    QTest::mouseClick(f.setup->btnApply, Qt::LeftButton);
    // A fixed time makes the stamp predictable; 42 milliseconds are padded to "042".
    f.clock.Set(QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9, 42)));
    f.port->Deliver("\xD0\x96");
    QCOMPARE(f.main->Memo->VisibleRows().mid(0, 2),
             (QStringList{QStringLiteral("Ж"), QStringLiteral("05.03.2004 14:05:09.042 Ж")}));
    Activate(*f.main, "btnStop");
    QCOMPARE(ReadFile(f.LogBase("20040305") + QStringLiteral(".log")),
             QByteArray("\xD0\x96\r\n05.03.2004 14:05:09.042 \xD0\x96\r\n"));
    // Applying must also store the choice, not just pass it to the running program.
    QCOMPARE(TIniFile(f.SettingsFile())
                 .ReadString(QStringLiteral("Log"), QStringLiteral("cbxTimeStamps_Checked"), {}),
             QStringLiteral("1"));
}

OSTREL_WIDGET_TEST_MAIN(ReceivedTextWindowTest)
#include "received_text_window_test.moc"
