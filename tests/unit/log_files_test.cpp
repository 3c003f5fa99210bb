/*
 * Checks how the log gets its name, folder and file, and what becomes of received lines when
 * writes fail, the log is removed or the memo is copied to the day's .txt file. Apart from the
 * first test, which calls the name function directly, the tests drive the fixture's engine: they
 * change its state, hand it lines, make the file layer fail and heal, then compare the bytes on
 * disk with what the view was told. Text not yet written lives in the engine, so it outlasts a
 * stop as long as the same engine is started again.
 */
#include "engine_fixture.h"

#include "engine/log_names.h"
#include "errors/exception.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>

namespace ostrel::test {
namespace {

// The patterns order the date as day-month-year, year-month-day, month-day-year and
// month-year-day: for 5 March 2004 the last one gives 03, 2004, 05. A negative index reads as
// pattern 1.
TEST(LogNames, PatternsAndFolderSeparator) {
    struct Case {
        QString Folder;
        int Pattern;
        QString Expected;
    };
    // Day and month differ, so swapping them shows: 05032004 against 03052004.
    const QDate date(2004, 3, 5);
    const Case cases[] = {
        {"/logs/", 0, "/logs/ATS_05032004"},
        {"/logs", 1, "/logs/ATS_20040305"},
        {"/logs/", 2, "/logs/ATS_03052004"},
        {"/logs", 3, "/logs/ATS_03200405"},
        {"", 1, "ATS_20040305"},
        // Hand-edited indices: past the end reads as the last pattern, as the dialog shows it.
        {"/logs", 9, "/logs/ATS_03200405"},
        {"/logs", -5, "/logs/ATS_20040305"},
    };
    for (const Case& c : cases) {
        // Folders come with and without their closing slash, and both must give exactly one; an
        // empty folder must give none, or the name would point at the root.
        EXPECT_EQ(ComposeLogBaseName(c.Folder, QStringLiteral("ATS_"), c.Pattern, date), c.Expected)
            << c.Folder.toStdString() << " " << c.Pattern;
    }
}

TEST_F(EngineTest, BuildLogNameFollowsTheSettingsAndOpeningTheLogMakesTheFolder) {
    // The base name has no extension, as the .log file and its .txt copy share it. Asking for it
    // must not touch the disk, hence the check that the folder is still missing.
    EXPECT_EQ(engine->BuildLogName(), LogFolder() + QStringLiteral("ATS_20040305"));
    EXPECT_FALSE(QDir(LogFolder()).exists());
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_TRUE(QDir(LogFolder()).exists());
    engine->ChangeState(TRecordCommand::rcStop);

    // The settings change while the engine is stopped, and the next start has to use the new
    // folder, prefix and pattern together.
    const QString folder = dir.File(QStringLiteral("Logs"));
    SetLogSetting("edtLogPath_Text", folder);
    SetLogSetting("edtLogPrefix_Text", QStringLiteral("PBX-"));
    SetLogSetting("rgpLogName_ItemIndex", QStringLiteral("0"));
    EXPECT_EQ(engine->BuildLogName(), folder + QStringLiteral("/PBX-05032004"));
    EXPECT_FALSE(QDir(folder).exists());
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PBX-05032004.log")));
}

TEST_F(EngineTest, EnsureLogFileNeverEmptiesAFile) {
    const QString existing = dir.File(QStringLiteral("existing.log"));
    WriteFile(existing, "kept\r\n");
    // The result tells whether a file was made: false for one already there, true for a new one.
    EXPECT_FALSE(engine->EnsureLogFile(existing));
    EXPECT_EQ(ReadFile(existing), "kept\r\n");

    const QString missing = dir.File(QStringLiteral("new.log"));
    EXPECT_TRUE(engine->EnsureLogFile(missing));
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(ReadFile(missing), "");
}

TEST_F(EngineTest, LongNamesAreNotCutAndFailLikeAFileThatWillNotOpen) {
    // With the date and extension the name has 312 characters, above the 255 bytes that common
    // file systems allow for one name, so the open fails.
    const QString prefix(300, u'p');
    SetLogSetting("edtLogPrefix_Text", prefix);
    EXPECT_THROW(engine->ChangeState(TRecordCommand::rcStart), EFileError);
    // The full name is kept after the failure; a shortened one could fall together with another
    // log's name.
    EXPECT_EQ(engine->GetLogFileName(), LogFolder() + prefix + QStringLiteral("20040305.log"));
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    // The log is opened ahead of the port, so a start that fails on the file leaves the port
    // untouched.
    EXPECT_EQ(port->Opens, 0);
}

TEST_F(EngineTest, FailingWritesKeepTheLinesAndRecover) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("ABC");
    files.FailAppends(ENOSPC, 2); // the next line gets two bytes out, then the disk is full
    Receive("DEF");
    Receive("GHI");
    EXPECT_TRUE(view.WriteFailure.contains(SystemErrorText(ENOSPC)))
        << view.WriteFailure.toStdString();
    EXPECT_TRUE(view.WriteFailure.contains(DefaultLog("20040305")));

    files.Heal();
    Receive("JKL");
    // Writing resumes at the byte where it broke off: "DE" was already out, so "F\r\n" comes next.
    // Starting the line over would leave "DEDEF".
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "ABC\r\nDEF\r\nGHI\r\nJKL\r\n");
    EXPECT_EQ(view.WriteFailure, QString());
}

TEST_F(EngineTest, TheMinuteTickRetriesWithoutWaitingForANewLine) {
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(EIO);
    Receive("kept");
    EXPECT_FALSE(view.WriteFailure.isEmpty());
    files.Heal();
    // The date has not changed, so this tick makes no new file and only tries the kept text again.
    engine->RolloverTimerTick();
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "kept\r\n");
    EXPECT_EQ(view.WriteFailure, QString());
}

TEST_F(EngineTest, LinesKeptAtAStopGoToTheNextStart) {
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(EIO);
    Receive("kept over the stop");
    engine->ChangeState(TRecordCommand::rcStop);
    files.Heal();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("next");
    // The kept line goes ahead of the new one, so the log stays in the order of arrival.
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "kept over the stop\r\nnext\r\n");
}

// What went into a removed log went with it: written once, never again into the new file (a
// reader of the log would get it twice). The removal is said, and the next lines go into a
// new file of the name.
TEST_F(EngineTest, ALogRemovedWhileRecordingIsSaidAndMadeAgainForTheNextLines) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("before");
    // The folder goes too, so the engine has to make both again. This relies on Unix letting an
    // open file be removed and still written to.
    ASSERT_TRUE(QDir(LogFolder()).removeRecursively());
    Receive("after"); // into the removed file: the log is looked at once a second
    ASSERT_TRUE(WaitUntil([&] { return !view.Notices.empty(); }));
    EXPECT_TRUE(view.Notices[0].contains(DefaultLog("20040305"))) << view.Notices[0].toStdString();
    EXPECT_TRUE(QFile::exists(DefaultLog("20040305"))); // at once, for a reader of the name
    Receive("next");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "next\r\n");
    EXPECT_EQ(view.WriteFailure, QString());
    EXPECT_EQ(view.Notices.size(), 1u);
    EXPECT_TRUE(view.Errors.empty()); // no box that waits for somebody
    // The bytes did reach the removed file, so they do not count as lost.
    EXPECT_EQ(engine->LostBytes(), 0);
}

TEST_F(EngineTest, AStopRightAfterTheLogWasRemovedSaysSoAndWritesNothingAgain) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("before");
    ASSERT_TRUE(QFile::remove(DefaultLog("20040305")));
    Receive("after");
    // The stop has to look for itself, as the once-a-second check may not have run yet. It makes
    // no new file; the next start does.
    engine->ChangeState(TRecordCommand::rcStop);
    ASSERT_EQ(view.Notices.size(), 1u);
    EXPECT_TRUE(view.Notices[0].contains(DefaultLog("20040305"))) << view.Notices[0].toStdString();
    EXPECT_FALSE(QFile::exists(DefaultLog("20040305")));
    EXPECT_EQ(engine->LostBytes(), 0);
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("next");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "next\r\n");
}

TEST_F(EngineTest, DuplicateCopyAddsTheMemoToTheDaysTxtFileAndClearsTheMemo) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("first");
    // Any value but 1 would do: it makes the reset by the save visible.
    engine->SetSaveCounter(4);
    engine->SaveDoubleLog();
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "first\r\n");
    EXPECT_TRUE(view.Memo.empty());
    EXPECT_EQ(engine->SaveCounter(), 1);

    Receive("second");
    engine->SaveDoubleLog();
    // Clearing the memo at each save is what keeps "first" from being added twice.
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "first\r\nsecond\r\n");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "first\r\nsecond\r\n");
}

TEST_F(EngineTest, WithTheCopyOffTheMemoIsStillClearedAndTheCounterReset) {
    LogSettings noCopy = engine->GetLogSettings();
    noCopy.DoubleLog = false;
    engine->SetLogSettings(noCopy);
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("line");
    engine->SetSaveCounter(3);
    engine->SaveDoubleLog();
    EXPECT_FALSE(QFile::exists(DefaultLog("20040305", ".txt")));
    EXPECT_TRUE(view.Memo.empty());
    EXPECT_EQ(engine->SaveCounter(), 1);
}

TEST_F(EngineTest, ACopyThatFailsIsReportedAfterClearingTheMemo) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("line");
    // A folder cannot be opened as a file for writing, so the copy fails while the log itself goes
    // on.
    ASSERT_TRUE(QDir().mkpath(DefaultLog("20040305", ".txt"))); // a folder in the copy's place
    engine->SetSaveCounter(3);
    EXPECT_THROW(engine->SaveDoubleLog(), EFileError);
    EXPECT_TRUE(view.Memo.empty());
    // A failed save leaves the counter alone, where one that works sets it to 1.
    EXPECT_EQ(engine->SaveCounter(), 3);

    // The memo's text waited for the copy: once there is room, the next save brings it.
    ASSERT_TRUE(QDir().rmdir(DefaultLog("20040305", ".txt")));
    Receive("next");
    engine->SaveDoubleLog();
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "line\r\nnext\r\n");
}

} // namespace
} // namespace ostrel::test
