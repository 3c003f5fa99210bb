/*
 * Starts the headless recorder as a process of its own and judges it from outside: by the lines it
 * reports, by its exit code and by the bytes in its log files. A typical test writes the device's
 * path into the settings of a run folder, starts the recorder, waits for the reported start and
 * then until the log holds what was played. It stops the process with a signal before it reads the
 * exit code. The bytes come from a DemoDevice playing a capture file or from a PseudoTerminal the
 * test writes to. The refused starts go another way: there the process must end by itself, with a
 * non-zero code and a reason.
 */
#include "ports/port_open_failure.h"
#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// Another seed gives another capture, so a log can be told from that of another device or run. The
// start moment is fixed, so the calls do not depend on the day the test runs.
QByteArray Calls(int count, std::uint32_t seed = 7) {
    // The qualified name is needed: inside this function a plain Calls would find only the
    // two-argument wrapper, which hides the outer one.
    return ostrel::test::Calls(count, seed, QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
}

// Works on its own copy, so the caller's bytes stay as they are. "a\r\nb" and "ab\r\n" both become
// "ab", which makes a comparison blind to line breaks that were added or moved.
QByteArray WithoutLineEnds(QByteArray bytes) {
    bytes.replace("\r", "").replace("\n", "");
    return bytes;
}

using Recorder = HeadlessRecorder;

using HeadlessTest = HeadlessRunTest;

TEST_F(HeadlessTest, RecordsExactlyTheBytesPlayedAndStopsCleanly) {
    const QByteArray calls = Calls(8);
    // With the quiet each call is a chunk that already ends in a line break, so the engine adds
    // none and the log can be compared byte for byte.
    DemoDevice device(CallsFile(calls), 300); // a quiet time after every line
    Recorder recorder(Folder("one"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    // The wait is the check itself: with a byte lost, added or changed the two never become equal
    // and the wait runs out.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }))
        << ReadFile(recorder.Log()).data();
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    EXPECT_TRUE(recorder.Errors().contains("Процесс остановлен"));
    // The replacement changes every ".log" in the path, so a folder with that in its name would
    // break it.
    EXPECT_EQ(
        ReadFile(QString(recorder.Log()).replace(QStringLiteral(".log"), QStringLiteral(".txt"))),
        calls);
}

TEST_F(HeadlessTest, TheDaysCopyHoldsTheLinesOfEveryRunOfTheDay) {
    const QByteArray morning = Calls(3, 1);
    const QByteArray afternoon = Calls(4, 2);
    QByteArray recorded;
    // Both rounds use the same folder and so the same day's files. Each recorder must have ended
    // before the next starts, because a second one on the same settings file is refused.
    for (const QByteArray& calls : {morning, afternoon}) {
        DemoDevice device(CallsFile(calls), 300);
        Recorder recorder(Folder("day"));
        recorder.Set("Devices", "COM1", device.Path());
        recorder.Start();
        ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
        // The second run has to append: the files must hold 3 calls after the first round and 3 +
        // 4 = 7 after the second.
        recorded += calls;
        ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == recorded; }))
            << ReadFile(recorder.Log()).data();
        ASSERT_TRUE(recorder.Terminate());
        EXPECT_EQ(recorder.ExitCode(), 0);
        EXPECT_EQ(ReadFile(recorder.Log(QDate::currentDate(), ".txt")), recorded);
    }
}

TEST_F(HeadlessTest, WithTheCopyOffNoTxtFileIsWritten) {
    const QByteArray calls = Calls(3);
    DemoDevice device(CallsFile(calls), 300);
    Recorder recorder(Folder("no-copy"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Set("Log", "cbxDoubleLog_Checked", QStringLiteral("0"));
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    // The log must be complete first; otherwise the missing copy could just mean that nothing was
    // recorded at all.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    EXPECT_FALSE(QFile::exists(recorder.Log(QDate::currentDate(), ".txt")));
}

// Which device goes to which file, in the line that users and scripts look for.
TEST_F(HeadlessTest, StartLineNamesTheDeviceAndTheLogFile) {
    DemoDevice device(CallsFile(Calls(1)), 300);
    Recorder recorder(Folder("named"));
    // The index counts from zero, so 2 selects COM3, and the device has to be set under that name.
    recorder.Set("Port", "cmbPortNumber_ItemIndex", QStringLiteral("2"));
    recorder.Set("Devices", "COM3", device.Path());
    recorder.Start();
    // Checked as one string, so the device and the file must stand in the same line and in this
    // order.
    const QString line = QStringLiteral("Процесс запущен: ") + device.Path() +
                         QStringLiteral(" → ") + recorder.Log();
    ASSERT_TRUE(recorder.Reported(line.toUtf8())) << recorder.Errors().data();
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
}

TEST_F(HeadlessTest, SigtermDuringABurstKeepsEverythingThatWasRead) {
    const QByteArray calls = Calls(20000); // about a megabyte at full speed
    DemoDevice device(CallsFile(calls), 0);
    Recorder recorder(Folder("burst"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен"));
    // The stop should come while the device is still playing: 100000 bytes are about a tenth of
    // the capture.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()).size() > 100000; }));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    // The engine ends each chunk with its own line break; no other byte may move or go.
    const QByteArray logged = WithoutLineEnds(ReadFile(recorder.Log()));
    EXPECT_GT(logged.size(), 100000);
    const QByteArray sent = WithoutLineEnds(calls);
    // Length of the common beginning. The stop may cut the capture anywhere, so the log need not
    // be all of it, but it must be a beginning of it. For "abXd" logged and "abcd" sent the count
    // stops at 2, short of 4, and the message shows the log from "X" on.
    qsizetype same = 0;
    while (same < logged.size() && same < sent.size() && logged[same] == sent[same])
        ++same;
    EXPECT_EQ(same, logged.size()) << "the log differs from what was played at content byte "
                                   << same << ": ..." << logged.mid(same, 60).toStdString();
    // The day's copy also holds the lines the stop handed over.
    EXPECT_EQ(ReadFile(recorder.Log(QDate::currentDate(), ".txt")), ReadFile(recorder.Log()));
}

// What waiting would not mend; a device that is not there yet is waited for (service_test).
TEST_F(HeadlessTest, AStartThatFailsSaysWhyAndEndsWithAnError) {
    Recorder noPort(Folder("no-port"));
    const QString capture = dir.File(QStringLiteral("capture.txt"));
    // A plain file can be opened but is no terminal, so the reason expected below is ENOTTY. Its
    // content is compared afterwards because a refused start must not write into it.
    WriteFile(capture, "not a port");
    noPort.Set("Devices", "COM1", capture);
    noPort.Start();
    ASSERT_TRUE(noPort.Finished());
    EXPECT_NE(noPort.ExitCode(), 0);
    EXPECT_TRUE(noPort.ErrorText().contains(PortOpenFailureText(capture, ENOTTY)))
        << noPort.Errors().data();
    EXPECT_EQ(ReadFile(capture), "not a port");

    Recorder noFolder(Folder("no-folder"));
    // A folder below a plain file cannot be created even by root, whom missing permissions would
    // not stop.
    WriteFile(dir.File(QStringLiteral("plain")), "");
    noFolder.Set("Log", "edtLogPath_Text", dir.File(QStringLiteral("plain/logs")));
    noFolder.Start();
    ASSERT_TRUE(noFolder.Finished());
    EXPECT_NE(noFolder.ExitCode(), 0);
    EXPECT_TRUE(noFolder.Errors().contains("plain/logs/ATS_")) << noFolder.Errors().data();
}

TEST_F(HeadlessTest, TwoSettingsFilesRecordTwoPortsAndOneFileOnlyOnce) {
    const QByteArray first = Calls(3);
    const QByteArray second = Calls(3, 8);
    DemoDevice one(CallsFile(first), 300);
    DemoDevice two(CallsFile(second), 300);
    Recorder a(Folder("a"));
    Recorder b(Folder("b"));
    a.Set("Devices", "COM1", one.Path());
    b.Set("Devices", "COM1", two.Path());
    a.Start();
    b.Start();
    ASSERT_TRUE(a.Reported("Процесс запущен"));
    ASSERT_TRUE(b.Reported("Процесс запущен"));

    // The same folder means the same settings file as the first recorder, so nothing has to be set
    // again.
    Recorder again(Folder("a"));
    again.Start();
    ASSERT_TRUE(again.Finished());
    EXPECT_NE(again.ExitCode(), 0);
    EXPECT_TRUE(again.Errors().contains("другая копия уже записывает")) << again.Errors().data();

    // Compared after the refused start, so this also shows that the refusal left the running
    // recording alone.
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(a.Log()) == first; }));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(b.Log()) == second; }));
    EXPECT_TRUE(a.Terminate());
    EXPECT_TRUE(b.Terminate());
}

// With XDG_RUNTIME_DIR unset, Qt's runtime folder is "runtime-<user>" in the temporary folder,
// where anyone may make it first: another user's folder there neither switches the guard off
// nor decides it.
TEST_F(HeadlessTest, AnotherUsersRuntimeFolderLeavesTheGuardInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder another user owns";
    const QString temp = Folder("tmp");
    const QByteArray taken =
        QFile::encodeName(temp + QStringLiteral("/runtime-") +
                          QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    ASSERT_EQ(::mkdir(taken.constData(), 0777), 0);
    // mkdir's mode is cut by the umask (022 would leave 0755), so the full mode is set separately.
    ASSERT_EQ(::chmod(taken.constData(), 0777), 0);
    ASSERT_EQ(::chown(taken.constData(), 65534, 65534), 0);
    // Qt treats an empty XDG_RUNTIME_DIR like a missing one, and TMPDIR leads it to the folder
    // prepared above. Both runs get the same list, so they look for the guard in the same places.
    const QStringList environment = {QStringLiteral("XDG_RUNTIME_DIR="),
                                     QStringLiteral("TMPDIR=") + temp,
                                     QStringLiteral("XDG_CACHE_HOME=") + Folder("cache")};
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    Recorder first(Folder("guarded"));
    first.Set("Devices", "COM1", terminal.SlavePath());
    first.Start(environment);
    ASSERT_TRUE(first.Reported("Процесс запущен")) << first.ErrorText().toStdString();

    Recorder again(Folder("guarded"));
    again.Start(environment);
    ASSERT_TRUE(again.Finished()) << again.ErrorText().toStdString();
    EXPECT_EQ(again.ExitCode(), 3);
    EXPECT_TRUE(again.Errors().contains("другая копия уже записывает")) << again.Errors().data();
    EXPECT_TRUE(first.Terminate());
    // Refusing the second run is not enough: the first must not have reported that it records
    // without protection ("без защиты").
    EXPECT_FALSE(first.Errors().contains("без защиты")) << first.Errors().data();
}

TEST_F(HeadlessTest, AtMidnightTheFollowingLinesGoToTheNewDaysFile) {
    if (!QFile::exists(FakeClockLibrary()))
        GTEST_SKIP() << "libfaketime is not installed";
    // At 300 ms of quiet each, 24 calls last at least 7.2 seconds. That is longer than the six
    // seconds to the check, so some calls are left for the new day's file.
    const QByteArray calls = Calls(24);
    DemoDevice device(CallsFile(calls), 300);
    Recorder recorder(Folder("midnight"));
    recorder.Set("Devices", "COM1", device.Path());
    // Two seconds before midnight, the clock running ten times as fast: the minute's check
    // comes six seconds later, in the middle of the calls.
    recorder.StartAt("2026-12-22 23:59:58", 10);
    const QDate first(2026, 12, 22);
    const QDate second(2026, 12, 23);
    // Joined in the order of the dates, the two files must give the capture exactly, so a line
    // lost, doubled or misplaced at the change keeps the wait from ending.
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadFile(recorder.Log(first)) + ReadFile(recorder.Log(second)) == calls; }));
    ASSERT_TRUE(recorder.Terminate());
    // The joined comparison would also hold if one file had everything, so each is checked for a
    // share.
    EXPECT_FALSE(ReadFile(recorder.Log(first)).isEmpty());
    EXPECT_FALSE(ReadFile(recorder.Log(second)).isEmpty());
    EXPECT_EQ(ReadFile(recorder.Log(first, ".txt")), ReadFile(recorder.Log(first)));
}

TEST_F(HeadlessTest, AStopKeepsTheChunkStillWaitingForItsQuiet) {
    // Each case has its own folder, so its log holds no bytes of the other case.
    struct Case {
        const char* Name;
        const char* Folder;
        int Signal;
        QByteArray Sent;
        QByteArray Logged;
    };
    // A repeating alphabet without any line break: byte 25 is 'Z' and byte 26 is 'A' again, so a
    // lost or moved byte shows in the comparison.
    QByteArray block(1500, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char('A' + i % 26);
    const QByteArray line = "22.12.26 09:15 201 01 8495123456 00:03:12\r\n";
    ASSERT_EQ(line.size(), 43);
    // The block has no line break, so the engine ends it with its own and 1502 bytes are logged.
    // The line brings its break along and stays at 43.
    const Case cases[] = {
        {"1500 bytes, then SIGTERM", "sigterm", SIGTERM, block, block + "\r\n"},
        {"a 43-byte line, then SIGINT", "sigint", SIGINT, line, line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PseudoTerminal terminal;
        Recorder recorder(Folder(c.Folder));
        recorder.Set("Devices", "COM1", terminal.SlavePath());
        recorder.Start();
        ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
        ASSERT_TRUE(terminal.Write(c.Sent));
        // Read by now, and well inside the quarter second of quiet that would end the chunk.
        QThread::msleep(100);
        // About 150 ms of the quiet are still to come, so it is the stop that has to write the
        // chunk out.
        ASSERT_TRUE(recorder.EndsOn(c.Signal)) << recorder.Errors().data();
        EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().data();
        EXPECT_EQ(ReadFile(recorder.Log()), c.Logged);
    }
}

TEST_F(HeadlessTest, ASettingThePortRefusesFailsTheStartAndNamesIt) {
    PseudoTerminal terminal;
    Recorder recorder(Folder("refused"));
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    // Index 1 stands for 1.5 stop bits, as the message below says. A terminal's settings know only
    // one or two, so the port cannot take it.
    recorder.Set("Port", "cmbStopBits_ItemIndex", QStringLiteral("1"));
    recorder.Start();
    ASSERT_TRUE(recorder.Finished());
    EXPECT_NE(recorder.ExitCode(), 0);
    EXPECT_TRUE(recorder.ErrorText().contains(
        QStringLiteral("Порт %1 не принимает настройку «стоповые биты: 1.5»")
            .arg(terminal.SlavePath())))
        << recorder.Errors().data();
    // Read after the process has ended, so a start reported late would be seen too.
    EXPECT_FALSE(recorder.ErrorText().contains(QStringLiteral("Процесс запущен")));
}

} // namespace
} // namespace ostrel::test
