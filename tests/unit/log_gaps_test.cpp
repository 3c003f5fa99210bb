// Where a log meets an earlier run or the next day: two records are never joined, a gap an
// earlier run left is marked, and a line end cut by midnight is neither doubled nor lost.
#include "engine_fixture.h"

#include "engine/lost_bytes_state.h"
#include "text/code_page.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace ostrel::test {
namespace {

class LogGapsTest : public EngineTest {
protected:
    // The counts of lost bytes kept in the state folder, beside the other state there.
    QStringList LostBytesFiles() const {
        return QDir(StateFolder()).entryList({QStringLiteral("lost-bytes-*")}, QDir::Files);
    }
};

TEST_F(LogGapsTest, ALastLineAnEarlierRunLeftOpenIsEndedBeforeAnythingNew) {
    struct Case {
        QByteArray Before, After;
    };
    const Case cases[] = {
        {"22.12.26 10:14 201 00:03", "22.12.26 10:14 201 00:03\r\n"}, // ended at once
        {"whole\r\n", "whole\r\n"},
        {"a lone CR\r", "a lone CR\r"},
        {"a lone LF\n", "a lone LF\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Before.toStdString());
        ASSERT_TRUE(QDir().mkpath(LogFolder()));
        WriteFile(DefaultLog("20040305"), c.Before);
        engine->ChangeState(TRecordCommand::rcStart);
        EXPECT_EQ(ReadFile(DefaultLog("20040305")), c.After);
        Receive("22.12.26 10:15 202 00:01");
        EXPECT_EQ(ReadFile(DefaultLog("20040305")), c.After + "22.12.26 10:15 202 00:01\r\n");
        engine->ChangeState(TRecordCommand::rcStop);
    }
}

TEST_F(LogGapsTest, TheCopysFirstAdditionOfARunEndsALineAnEarlierRunLeftOpen) {
    ASSERT_TRUE(QDir().mkpath(LogFolder()));
    WriteFile(DefaultLog("20040305", ".txt"), "cut short");
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("first");
    engine->SaveDoubleLog();
    Receive("second");
    engine->SaveDoubleLog();
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "cut short\r\nfirst\r\nsecond\r\n");
}

TEST_F(LogGapsTest, BytesUnwrittenWhenARunEndsAreMarkedWhereTheNextRunWrites) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("ABC");
    files.FailAppends(ENOSPC, 2); // "DE" goes in, then the disk is full
    Receive("DEF");
    Receive("GHI");
    engine->ChangeState(TRecordCommand::rcStop);
    ASSERT_EQ(engine->LostBytes(), 8);

    // The next run on a disk still full cannot mark it, and keeps the count.
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("JKL");
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "ABC\r\nDE");

    files.Heal();
    clock.AddSeconds(60);
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    // The torn line is ended and the gap marked at once, ahead of the next line; the loss of
    // the run between is in the count.
    EXPECT_EQ(ReadFile(DefaultLog("20040305")),
              "ABC\r\nDE\r\n" + Marker("05.03.2004 14:06:09", 8 + 5));
    Receive("MNO");
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")),
              "ABC\r\nDE\r\n" + Marker("05.03.2004 14:06:09", 13) + "MNO\r\n");
    EXPECT_TRUE(LostBytesFiles().isEmpty());
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")),
              "ABC\r\nDE\r\n" + Marker("05.03.2004 14:06:09", 13) + "MNO\r\n");
}

// No run writes a past day's log again: the next run marks its gap at once, whole or not at
// all, and another prefix's logs are left to their own copy.
TEST_F(LogGapsTest, BytesUnwrittenOnAnEarlierDayAreMarkedInThatDaysLog) {
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(ENOSPC, 2);
    Receive("DEF");
    engine->ChangeState(TRecordCommand::rcStop);
    files.Heal();
    TLostBytesState(files, StateFolder()).Keep(LogFolder() + QStringLiteral("PBX-20040305.log"), 9);
    WriteFile(LogFolder() + QStringLiteral("PBX-20040305.log"), "theirs\r\n");

    clock.Set(At(2004, 3, 6, 8, 0, 0));
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "DE\r\n" + Marker("06.03.2004 08:00:00", 3));
    EXPECT_EQ(ReadFile(DefaultLog("20040306")), "");
    EXPECT_EQ(ReadFile(LogFolder() + QStringLiteral("PBX-20040305.log")), "theirs\r\n");
    EXPECT_EQ(LostBytesFiles().size(), 1u);
}

TEST_F(LogGapsTest, APipeAtTheLogsStateNameHoldsNoStart) {
    ASSERT_TRUE(QDir().mkpath(StateFolder()));
    const QByteArray hash =
        QCryptographicHash::hash(DefaultLog("20040305").toUtf8(), QCryptographicHash::Sha1);
    const QString pipe =
        StateFolder() + QStringLiteral("/lost-bytes-") + QString::fromLatin1(hash.toHex());
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("after");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "after\r\n");
}

TEST_F(LogGapsTest, BytesAStopKeptAndTheNextStartWroteAreNoLoss) {
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(EIO);
    Receive("kept");
    engine->ChangeState(TRecordCommand::rcStop);
    files.Heal();
    engine->ChangeState(TRecordCommand::rcStart);
    engine->ChangeState(TRecordCommand::rcStop);
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "kept\r\n");
    EXPECT_TRUE(LostBytesFiles().isEmpty());
}

struct MidnightSplit {
    const char* Name;
    QByteArray AfterMidnight;
    bool MinuteTickFirst; // the minute's check comes between the two chunks
    QByteArray NewDay;
};

class LineEndAtMidnightTest : public EngineTest,
                              public ::testing::WithParamInterface<MidnightSplit> {};

TEST_P(LineEndAtMidnightTest, TheOldDaysFileHasTheLineEndAndNoByteIsAdded) {
    const MidnightSplit& c = GetParam();
    clock.Set(At(2004, 3, 5, 23, 59, 59));
    engine->ChangeState(TRecordCommand::rcStart);
    const QByteArray record = QByteArray(2047, 'r') + '\r'; // a full chunk, its LF still to come
    port->Deliver(record, TChunkEnd::Full);
    clock.Set(At(2004, 3, 6, 0, 0, 0));
    if (c.MinuteTickFirst)
        engine->RolloverTimerTick();
    port->Deliver(c.AfterMidnight);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), record + '\n');
    EXPECT_EQ(ReadFile(DefaultLog("20040306")), c.NewDay);
}

INSTANTIATE_TEST_SUITE_P(
    Splits, LineEndAtMidnightTest,
    ::testing::Values(MidnightSplit{"LineFeedAndRecord", "\n201 00:03\r\n", false, "201 00:03\r\n"},
                      MidnightSplit{"AfterTheMinutesCheck", "\n201 00:03\r\n", true,
                                    "201 00:03\r\n"},
                      MidnightSplit{"LineFeedAlone", "\n", false, ""},
                      // A record that starts after midnight keeps what it has.
                      MidnightSplit{"NoLineFeed", "202 00:01\r\n", false, "202 00:01\r\n"},
                      MidnightSplit{"AnEmptyLine", "\n\r\n", false, "\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ostrel::test
