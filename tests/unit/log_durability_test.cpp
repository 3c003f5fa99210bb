// What the log takes reaches the disk within a second, once a second in a flood, and all of it
// before the file is let go.
#include "engine_fixture.h"

#include "errors/exception.h"
#include "support/wait.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace ostrel::test {
namespace {

using LogSyncTest = EngineTest;

std::int64_t LengthOf(const QString& path) {
    return QFileInfo(path).size();
}

TEST_F(LogSyncTest, AFloodIsSyncedOncePerSecondAndTheEndOfABurstByTheTimer) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("first");
    // Nothing synced for a second: the first line goes at once.
    ASSERT_EQ(files.SyncedLengths, (std::vector<std::int64_t>{7}));
    for (int i = 0; i < 500; ++i)
        Receive("flood");
    EXPECT_EQ(files.SyncedLengths.size(), 1u);
    clock.AddSeconds(1);
    Receive("a second later");
    ASSERT_EQ(files.SyncedLengths.size(), 2u);
    EXPECT_EQ(files.SyncedLengths.back(), LengthOf(DefaultLog("20040305")));

    // The last line of a burst waits for no next line: the timer syncs it.
    Receive("last");
    ASSERT_TRUE(WaitUntil([&] { return files.SyncedLengths.size() == 3; }));
    EXPECT_EQ(files.SyncedLengths.back(), LengthOf(DefaultLog("20040305")));
}

TEST_F(LogSyncTest, AStopAndARolloverSyncEverythingBeforeTheFileIsClosed) {
    clock.Set(At(2004, 3, 5, 23, 59, 59));
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("one");
    Receive("two");
    clock.Set(At(2004, 3, 6, 0, 0, 0));
    Receive("next day");
    // The old day's file whole before the new day's first line.
    EXPECT_EQ(files.SyncedLengths, (std::vector<std::int64_t>{5, 10}));
    EXPECT_EQ(LengthOf(DefaultLog("20040305")), 10);
    Receive("more");
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(files.SyncedLengths.back(), LengthOf(DefaultLog("20040306")));
    EXPECT_EQ(LengthOf(DefaultLog("20040306")), 16);
}

TEST_F(LogSyncTest, TheFolderIsSyncedOnceForEachLogFileMade) {
    engine->ChangeState(TRecordCommand::rcStart);
    // The folder made for the log is synced in its parent, and the new file in the folder.
    EXPECT_EQ(files.SyncedFolders, (std::vector<QString>{dir.Path() + u'/', LogFolder()}));
    engine->ChangeState(TRecordCommand::rcStop);
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(files.SyncedFolders.size(), 2u); // the file was there
    clock.Set(At(2004, 3, 6));
    engine->RolloverTimerTick();
    EXPECT_EQ(files.SyncedFolders.size(), 3u);
    EXPECT_EQ(files.SyncedFolders.back(), LogFolder());
}

TEST_F(LogSyncTest, AFailingSyncIsShownAsAFailedWriteUntilASyncWorks) {
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailSyncs(EIO);
    Receive("maybe lost");
    EXPECT_TRUE(view.WriteFailure.contains(SystemErrorText(EIO)))
        << view.WriteFailure.toStdString();
    EXPECT_TRUE(view.WriteFailure.contains(DefaultLog("20040305")));
    // A write that works is not enough: what the disk dropped is not known to be there.
    Receive("written");
    EXPECT_FALSE(view.WriteFailure.isEmpty());
    files.FailSyncs(0);
    clock.AddSeconds(1);
    Receive("synced");
    EXPECT_EQ(view.WriteFailure, QString());
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "maybe lost\r\nwritten\r\nsynced\r\n");

    // At the stop too: the last sync failing is said.
    files.FailSyncs(ENOSPC);
    Receive("at the stop");
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_TRUE(view.WriteFailure.contains(SystemErrorText(ENOSPC)))
        << view.WriteFailure.toStdString();
}

} // namespace
} // namespace ostrel::test
