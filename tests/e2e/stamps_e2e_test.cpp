/*
 * Sends three lines to the headless program through a pseudo terminal with time stamps on, then
 * takes the log apart line by line. Each stamp must lie between two clock readings taken around
 * the sending, and the rest must equal the sent bytes. The files are read for this only after the
 * program has ended.
 */
#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using StampsTest = HeadlessRunTest;

// The real program with time stamps on: every line of the log and of the day's copy starts
// with its arrival time, and what follows is the received line as it came.
TEST_F(StampsTest, HeadlessStampsEveryLineStartOverAPseudoTerminal) {
    PseudoTerminal terminal;
    HeadlessRecorder recorder(Folder("stamps"));
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    recorder.Set("Log", "cbxTimeStamps_Checked", QStringLiteral("1"));
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();

    // Read after the start but before the first write, with a millisecond to spare here and in
    // `after`, as the stamps hold whole milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    // Two records in one chunk, then one longer than a chunk.
    const QByteArray pair = "22.12.26 09:15 201 01 8495123456 00:03:12\r\n"
                            "22.12.26 09:16 202 02 8495654321 00:00:41\r\n";
    ASSERT_TRUE(terminal.Write(pair));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()).count("\r\n") == 2; }));
    // The running alphabet makes a stamp set in mid-line, or a lost piece, show up in the
    // comparison.
    QByteArray longLine(3000, 'x');
    for (qsizetype i = 0; i < longLine.size(); ++i)
        longLine[i] = char('a' + i % 26);
    ASSERT_TRUE(terminal.Write(longLine + "\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()).count("\r\n") == 3; }));
    ASSERT_TRUE(recorder.Terminate()) << recorder.Errors().data();
    EXPECT_EQ(recorder.ExitCode(), 0);
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    const QByteArray log = ReadFile(recorder.Log());
    const QList<QByteArray> lines = log.split('\n');
    // Three lines and the empty piece after the last line feed. Each line keeps its CR, as do the
    // pieces of `sent`, so line ends are compared too.
    ASSERT_EQ(lines.size(), 4) << log.data();
    const QList<QByteArray> sent = (pair + longLine + "\r\n").split('\n');
    const QRegularExpression stamp(
        QStringLiteral("^(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) "));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto match = stamp.match(QString::fromLatin1(lines[i]));
        ASSERT_TRUE(match.hasMatch()) << lines[i].left(60).data();
        const QDateTime at =
            QDateTime::fromString(match.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
        EXPECT_GE(at, before);
        EXPECT_LE(at, after);
        // The match includes the space after the stamp, so 23 characters and one space, 24 bytes,
        // are cut off.
        EXPECT_EQ(lines[i].mid(match.capturedLength()), sent[i]);
    }
    EXPECT_EQ(ReadFile(recorder.Log(QDate::currentDate(), ".txt")), log);
}

} // namespace
} // namespace ostrel::test
