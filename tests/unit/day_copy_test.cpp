#include "engine_fixture.h"

#include "engine/copy_lines.h"
#include "engine/day_copy.h"
#include "errors/exception.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace ostrel::test {
namespace {

// The day's copy as the memo's bound feeds it: lines leave the memo's top for the engine.
class DayCopyTest : public EngineTest {
protected:
    // The memo's first `count` lines leave it, as at its bound.
    void LetGo(std::size_t count) {
        QByteArray lines;
        for (std::size_t i = 0; i < count; ++i)
            lines += view.Memo[i] + "\r\n";
        view.Memo.erase(view.Memo.begin(), view.Memo.begin() + qsizetype(count));
        engine->MemoLinesLeft(lines);
    }

    QString Copy() const { return DefaultLog("20040305", ".txt"); }
};

TEST_F(DayCopyTest, LinesThatLeftTheMemoWaitOnDiskAheadOfItThroughEveryRunOfTheDay) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("one");
    Receive("two");
    Receive("three");
    LetGo(2);
    EXPECT_EQ(ReadFile(Copy()), "one\r\ntwo\r\n");
    engine->SaveDoubleLog(); // the close
    EXPECT_EQ(ReadFile(Copy()), "one\r\ntwo\r\nthree\r\n");
    engine->ChangeState(TRecordCommand::rcStop);

    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("four");
    Receive("five");
    LetGo(1);
    clock.Set(At(2004, 3, 6, 0, 0, 5));
    engine->RolloverTimerTick();
    EXPECT_EQ(ReadFile(Copy()), "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
    EXPECT_EQ(ReadFile(Copy()), ReadFile(DefaultLog("20040305")));
    EXPECT_TRUE(view.Errors.empty());

    // The new day's copy begins with the new day's lines only.
    Receive("six");
    LetGo(1);
    EXPECT_EQ(ReadFile(DefaultLog("20040306", ".txt")), "six\r\n");
}

TEST_F(DayCopyTest, WithTheCopyOffLinesThatLeaveTheMemoAreWrittenNowhere) {
    LogSettings noCopy = engine->GetLogSettings();
    noCopy.DoubleLog = false;
    engine->SetLogSettings(noCopy);
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("one");
    Receive("two");
    LetGo(1);
    engine->SaveDoubleLog();
    EXPECT_FALSE(QFile::exists(Copy()));
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "one\r\ntwo\r\n");
}

TEST_F(DayCopyTest, AFullDiskLeavesTheCopyAsItWasAndItsLinesWaitForRoom) {
    SmallDisk disk(dir.File(QStringLiteral("disk")), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString logs = disk.Path() + QStringLiteral("/LogFiles/");
    SetLogSetting("edtLogPath_Text", logs);
    ASSERT_TRUE(QDir().mkdir(logs));
    const QString copy = logs + QStringLiteral("ATS_20040305.txt");
    // A morning run's copy that fills its block, so that one more byte needs a new one.
    const QByteArray morning = QByteArray(4094, 'm') + "\r\n";
    WriteFile(copy, morning);
    engine->ChangeState(TRecordCommand::rcStart);
    for (const char* line : {"a", "b", "c", "d"})
        Receive(line);
    disk.Fill();

    LetGo(1);
    LetGo(1);
    ASSERT_EQ(view.Errors.size(), 1u); // once, not for each batch
    EXPECT_TRUE(view.Errors[0].contains(copy)) << view.Errors[0].toStdString();
    EXPECT_TRUE(view.Errors[0].contains(QStringLiteral("No space left on device")));
    EXPECT_EQ(ReadFile(copy), morning);
    EXPECT_THROW(engine->SaveDoubleLog(), EFileError);
    EXPECT_EQ(ReadFile(copy), morning);
    EXPECT_TRUE(view.Memo.empty());

    disk.Free();
    engine->SaveDoubleLog();
    EXPECT_EQ(ReadFile(copy), morning + "a\r\nb\r\nc\r\nd\r\n");
}

TEST_F(DayCopyTest, TextADaysCopyNeverTookIsSaidToBeMissingFromIt) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("late on the fifth");
    ASSERT_TRUE(QDir().mkpath(Copy())); // a folder in the copy's place
    clock.Set(At(2004, 3, 6, 0, 0, 5));
    engine->RolloverTimerTick();
    ASSERT_EQ(view.Errors.size(), 1u);
    Receive("on the sixth");
    LetGo(1); // the fifth's text gets its last try here
    ASSERT_EQ(view.Errors.size(), 2u);
    EXPECT_TRUE(view.Errors[1].contains(Copy())) << view.Errors[1].toStdString();
    EXPECT_TRUE(view.Errors[1].contains(QStringLiteral("19 байт"))) << view.Errors[1].toStdString();
    EXPECT_EQ(ReadFile(DefaultLog("20040306", ".txt")), "on the sixth\r\n");
}

// Text that waited for its file goes there first, so a batch the file takes is never dropped
// for the room the waiting text held.
TEST(DayCopy, WaitingTextIsWrittenBeforeANewBatchIsWeighedAgainstItsBound) {
    TempDir dir;
    PosixFileSystem files;
    TDayCopy copy(files);
    const QString path = dir.File(QStringLiteral("ATS_20040305.txt"));
    ASSERT_TRUE(QDir().mkpath(path)); // refused while a folder stands there
    const QByteArray waiting(TDayCopy::MaxUnwritten - 10, 'w');
    EXPECT_FALSE(copy.Append(path, waiting).Ok());
    ASSERT_TRUE(QDir().rmdir(path));
    const QByteArray next(20, 'n');
    EXPECT_TRUE(copy.Append(path, next).Ok());
    EXPECT_EQ(copy.Dropped(), 0);
    EXPECT_TRUE(ReadFile(path) == waiting + next);
}

// Headless lends its batches: one the file refuses must not change when the lender's buffer
// is used again.
TEST(DayCopy, ALentBatchThatWaitsIsItsOwnCopy) {
    TempDir dir;
    PosixFileSystem files;
    TDayCopy copy(files);
    const QString path = dir.File(QStringLiteral("ATS_20040305.txt"));
    ASSERT_TRUE(QDir().mkpath(path));
    QByteArray lender("first\r\n");
    EXPECT_FALSE(
        copy.Append(path, QByteArray::fromRawData(lender.constData(), lender.size())).Ok());
    lender.fill('x');
    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(copy.Append(path, "second\r\n").Ok());
    EXPECT_EQ(ReadFile(path), "first\r\nsecond\r\n");
}

// Headless keeps the lines for the copy itself, within a small bound.
TEST(CopyLines, WithTheCopyOffNothingIsKept) {
    int calls = 0;
    TCopyLines lines(false, [&calls](const QByteArray&) { ++calls; });
    lines.Add(QByteArray(TCopyLines::Bound, 'x'));
    lines.Add("line");
    lines.Continue(" goes on");
    EXPECT_TRUE(lines.Text().isEmpty());
    EXPECT_EQ(lines.Text().capacity(), 0);
    EXPECT_EQ(calls, 0);
}

TEST(CopyLines, TheBoundSendsTheOldestOnAndKeepsEveryByteInOrder) {
    QByteArray left;
    TCopyLines lines(true, [&left](const QByteArray& bytes) { left += bytes; });
    QByteArray all;
    const QByteArray line(999, 'l');
    // Past the bound twice, with a line that goes on across each trim.
    const qsizetype count = 2 * TCopyLines::Bound / (line.size() + 2);
    for (qsizetype i = 0; i < count; ++i) {
        lines.Add(line);
        all += line;
        if (i % 1000 == 0) {
            lines.Continue("+more");
            all += "+more";
        }
        all += "\r\n";
        ASSERT_LE(lines.Text().size(), TCopyLines::Bound);
    }
    EXPECT_FALSE(left.isEmpty());
    EXPECT_TRUE(left.endsWith("\r\n"));
    EXPECT_EQ(left + lines.Text(), all);

    // A line longer than the bound still reaches the copy whole.
    left.clear();
    lines.Clear();
    const QByteArray endless(TCopyLines::Bound + 10, 'e');
    lines.Add(endless);
    lines.Continue("-end");
    EXPECT_LE(lines.Text().size(), TCopyLines::Bound);
    EXPECT_EQ(left + lines.Text(), endless + "-end\r\n");
}

} // namespace
} // namespace ostrel::test
