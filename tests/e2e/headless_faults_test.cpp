// The headless recorder where things go wrong: a copy that fails at midnight, a line just
// after midnight, a disk that is full at the stop, zero bytes on the line.

#include "support/headless_run.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The qualified name is needed: inside the unnamed namespace this function hides the support one
// of the same name, and a plain call with three arguments would not compile.
QByteArray Calls(int count) {
    return ostrel::test::Calls(count, 11, QDateTime(QDate(2026, 12, 22), QTime(23, 59)));
}

using Recorder = HeadlessRecorder;

using HeadlessFaultsTest = HeadlessRunTest;

// Name becomes both the run's folder and the end of the test's name, so it has to keep to letters,
// digits and underscores.
struct MidnightCase {
    const char* Name;
    bool CopyFails;
};

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class AcrossMidnightTest : public HeadlessFaultsTest,
                           public ::testing::WithParamInterface<MidnightCase> {};

// Three seconds before midnight at the normal pace: the minute's check is a minute away, so
// only the lines themselves can notice the new day.
TEST_P(AcrossMidnightTest, LinesAfterMidnightGoToTheNewDaysFileBeforeTheMinutesCheck) {
    if (!QFile::exists(FakeClockLibrary()))
        GTEST_SKIP() << "libfaketime is not installed";
    const QDate first(2026, 12, 22);
    const QDate second(2026, 12, 23);
    const QByteArray calls = Calls(10);
    DemoDevice device(CallsFile(calls), 600);
    Recorder recorder(Folder(GetParam().Name));
    recorder.Set("Devices", "COM1", device.Path());
    if (GetParam().CopyFails) {
        ASSERT_TRUE(QDir().mkpath(recorder.Log(first, ".txt"))); // a folder in the copy's place
    }
    recorder.StartAt("2026-12-22 23:59:57");

    // Where the lines split between the days depends on timing, so the two files are joined.
    // Equality then rules out a lost, doubled or misplaced line wherever the split falls.
    ASSERT_TRUE(WaitUntil([&] {
        return ReadFile(recorder.Log(first)) + ReadFile(recorder.Log(second)) == calls;
    })) << recorder.Errors().toStdString();
    // Without these two checks the joined comparison would also pass with the whole text in one
    // file.
    EXPECT_FALSE(ReadFile(recorder.Log(first)).isEmpty());
    EXPECT_FALSE(ReadFile(recorder.Log(second)).isEmpty());
    if (GetParam().CopyFails) {
        EXPECT_TRUE(recorder.Reported(recorder.Log(first, ".txt").toUtf8()))
            << recorder.Errors().toStdString();
    } else {
        // Compared while the recorder still runs, so the first day's copy has to come from the
        // change of day and not from the stop.
        EXPECT_EQ(ReadFile(recorder.Log(first, ".txt")), ReadFile(recorder.Log(first)));
    }
    // A copy that failed must not have ended the recorder, nor may it turn the exit code below
    // into a failure.
    ASSERT_TRUE(recorder.Running());
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();
    EXPECT_EQ(ReadFile(recorder.Log(second, ".txt")), ReadFile(recorder.Log(second)));
}

// The generator returns the case's name, so a failure is reported under CopyWritten or CopyFails
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Copies, AcrossMidnightTest,
                         ::testing::Values(MidnightCase{"CopyWritten", false},
                                           MidnightCase{"CopyFails", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HeadlessFaultsTest, AStopWithTextTheFullDiskRefusedReportsTheLossAndFails) {
    Recorder recorder(Folder("full"));
    SmallDisk disk(recorder.LogFolder(), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QByteArray calls = Calls(5);
    DemoDevice device(CallsFile(calls), 100);
    recorder.Set("Devices", "COM1", device.Path());
    // Filled before the start, so that the log has no room from its first write on.
    disk.Fill();
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
    ASSERT_TRUE(recorder.Reported("Ошибка записи log-файла")) << recorder.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return device.Done(); }));

    ASSERT_TRUE(recorder.Terminate());
    // A loss at the stop has its own status, 4, apart from the 1 of a start refused over its log's
    // name.
    EXPECT_EQ(recorder.ExitCode(), 4) << recorder.Errors().toStdString();
    const QRegularExpressionMatch lost =
        QRegularExpression(QStringLiteral("потеряно (\\d+) байт")).match(recorder.ErrorText());
    ASSERT_TRUE(lost.hasMatch()) << recorder.Errors().toStdString();
    EXPECT_GT(lost.captured(1).toLongLong(), 0);
    // The exact loss is left open, but a figure above the size of what the device sends would mean
    // bytes counted twice.
    EXPECT_LE(lost.captured(1).toLongLong(), calls.size());
    EXPECT_TRUE(ReadFile(recorder.Log()).isEmpty());
}

TEST_F(HeadlessFaultsTest, TextTheFullDiskRefusedIsWrittenOnceItHasRoomAndNothingIsLost) {
    Recorder recorder(Folder("recovers"));
    SmallDisk disk(recorder.LogFolder(), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QByteArray calls = Calls(5);
    DemoDevice device(CallsFile(calls), 100);
    recorder.Set("Devices", "COM1", device.Path());
    disk.Fill();
    recorder.Start();
    // The refusal has to be seen before room is made; otherwise the text might go in at the first
    // try and the recovery would go untested.
    ASSERT_TRUE(recorder.Reported("Ошибка записи log-файла")) << recorder.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return device.Done(); }));
    disk.Free();

    // The stop gives the kept text its last try, and it goes in whole.
    ASSERT_TRUE(recorder.Terminate());
    // Equality with the input shows that the kept text was written in order and only once.
    EXPECT_EQ(ReadFile(recorder.Log()), calls);
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();
    EXPECT_TRUE(recorder.Errors().contains("Запись log-файла возобновлена"))
        << recorder.Errors().toStdString();
    EXPECT_FALSE(recorder.Errors().contains("потеряно")) << recorder.Errors().toStdString();
}

TEST_F(HeadlessFaultsTest, ZeroBytesReachTheLogAndTheCopy) {
    // The length is given because the text would otherwise end at its first zero byte, after 9
    // bytes. The first line takes 25 bytes with its CR LF, the zero that opens the second takes 1
    // and the rest 24, which makes 50.
    const QByteArray calls("CALL 0012\0 DUR 00:03:11\r\n\0CALL 0013 DUR 00:00:42\r\n", 50);
    DemoDevice device(CallsFile(calls), 300);
    Recorder recorder(Folder("zero"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }))
        << ReadFile(recorder.Log()).toStdString();
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    // The copy is compared after the stop, and under today's real date, as this run has no fake
    // clock.
    EXPECT_EQ(ReadFile(recorder.Log(QDate::currentDate(), ".txt")), calls);
}

} // namespace
} // namespace ostrel::test
