/*
 * Checks how recording passes from one day's files to the next. The engine notices a new date
 * either in RolloverTimerTick() or when a chunk arrives; it then saves the memo to the old day's
 * .txt copy, empties it, sets the save counter back to 1 and goes over to the new day's .log. The
 * tests move a manual clock and call the tick themselves, so a date change has no effect until one
 * of the two happens. Tests that don't set the clock first rely on the fixture starting on 5 March
 * 2004.
 */
#include "engine_fixture.h"

#include "engine/misc.h"
#include "support/pipe_reader.h"

#include <sys/stat.h>

namespace ostrel::test {
namespace {

// Two invalid QDates compare equal, so a bare == would get the last case wrong; validity has to
// count as well. The fourth case has the same day and month in another year.
TEST(SameDay, OnlyTheSameValidDay) {
    struct Case {
        QDate Value, Basis;
        bool Expected;
    };
    const QDate day(2004, 3, 5);
    const Case cases[] = {
        {day, day, true},
        {day.addDays(1), day, false},
        // A clock set back counts as a new day too.
        {day.addDays(-1), day, false},
        {QDate(2005, 3, 5), day, false},
        // An invalid date is no day at all.
        {QDate(), day, false},
        {day, QDate(), false},
        {QDate(), QDate(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameDay(c.Value, c.Basis), c.Expected)
            << c.Value.toString(Qt::ISODate).toStdString() << " in "
            << c.Basis.toString(Qt::ISODate).toStdString();
}

// Commands are given after rcStart and bring the engine to State, which the switch at midnight
// must leave as it was. Name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct MidnightCase {
    const char* Name;
    std::vector<TRecordCommand> Commands;
    TRecordState State;
};

class MidnightTest : public EngineTest, public ::testing::WithParamInterface<MidnightCase> {};

TEST_P(MidnightTest, SwitchesToTheNextDaysFile) {
    const MidnightCase c = GetParam();
    clock.Set(At(2004, 3, 5, 23, 59, 30));
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("late on the fifth");
    for (TRecordCommand command : c.Commands)
        engine->ChangeState(command);
    // Put straight into the memo, past the engine, so it belongs in the .txt copy but not in the
    // .log.
    view.Memo.push_back("typed by the user");
    // Any value but 1 would do: the switch has to be seen setting it back.
    engine->SetSaveCounter(5);

    engine->RolloverTimerTick(); // still the fifth
    EXPECT_FALSE(QFile::exists(DefaultLog("20040305", ".txt")));

    clock.Set(At(2004, 3, 6, 0, 0, 30));
    engine->RolloverTimerTick();

    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")),
              "late on the fifth\r\ntyped by the user\r\n");
    EXPECT_TRUE(view.Memo.empty());
    EXPECT_EQ(engine->SaveCounter(), 1);
    EXPECT_EQ(engine->State(), c.State);
    EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040306.log"));
    // A started or paused recording opens the new file at once, before any text comes. A stopped
    // one only shows the new name, and no file is made.
    EXPECT_EQ(QFile::exists(DefaultLog("20040306")), c.State != TRecordState::rsStopped);
    EXPECT_EQ(engine->LogOpen(), c.State != TRecordState::rsStopped);

    engine->ChangeState(TRecordCommand::rcResume); // resume a paused recording; refused otherwise
    Receive("early on the sixth");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "late on the fifth\r\n");
    if (c.State != TRecordState::rsStopped) {
        EXPECT_EQ(ReadFile(DefaultLog("20040306")), "early on the sixth\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, MidnightTest,
    ::testing::Values(MidnightCase{"Started", {}, TRecordState::rsStarted},
                      MidnightCase{"Paused", {TRecordCommand::rcPause}, TRecordState::rsPaused},
                      MidnightCase{"Stopped", {TRecordCommand::rcStop}, TRecordState::rsStopped}),
    [](const auto& info) { return std::string(info.param.Name); });

// No tick comes between midnight and the chunk, so Receive() itself has to find the new date
// before it writes. If it wrote first, the line would land in the fifth's log and in its copy.
TEST_F(EngineTest, TheFirstChunkOfANewDayGoesToItsFileBeforeTheMinutesCheck) {
    clock.Set(At(2004, 3, 5, 23, 59, 50));
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("late on the fifth");
    engine->SetSaveCounter(4);
    clock.Set(At(2004, 3, 6, 0, 0, 20));
    Receive("early on the sixth");

    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "late on the fifth\r\n");
    EXPECT_EQ(ReadFile(DefaultLog("20040306")), "early on the sixth\r\n");
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "late on the fifth\r\n");
    EXPECT_EQ(view.Memo, (std::vector<QByteArray>{"early on the sixth"}));
    EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040306.log"));
    EXPECT_EQ(engine->SaveCounter(), 1);

    // The minute's check that follows has nothing left to do.
    engine->RolloverTimerTick();
    // A second switch would have emptied the memo and added its line to the fifth's copy.
    EXPECT_EQ(view.Memo, (std::vector<QByteArray>{"early on the sixth"}));
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "late on the fifth\r\n");
}

// How the engine learns that the day has changed.
enum class Midnight { MinuteCheck, FirstChunk };

class FailingCopyAtMidnightTest : public EngineTest,
                                  public ::testing::WithParamInterface<Midnight> {};

TEST_P(FailingCopyAtMidnightTest, StillSwitchesToTheNewDayAndReportsTheCopy) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("on the fifth");
    // A folder can't be opened for writing, so saving the copy fails whichever way the new day is
    // noticed.
    ASSERT_TRUE(QDir().mkpath(DefaultLog("20040305", ".txt"))); // a folder in the copy's place
    clock.Set(At(2004, 3, 6, 0, 0, 30));
    // For FirstChunk the tick is left out, and the Receive() below makes the switch. After a tick,
    // the same call only shows that recording went on.
    if (GetParam() == Midnight::MinuteCheck) {
        EXPECT_NO_THROW(engine->RolloverTimerTick());
    }
    EXPECT_NO_THROW(Receive("on the sixth"));

    EXPECT_EQ(ReadFile(DefaultLog("20040306")), "on the sixth\r\n");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "on the fifth\r\n");
    EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040306.log"));
    EXPECT_EQ(view.Memo, (std::vector<QByteArray>{"on the sixth"}));
    // The failure reaches the view once, as an error naming the copy, and isn't thrown. The memo
    // is emptied all the same; the received line is still in the fifth's .log.
    ASSERT_EQ(view.Errors.size(), 1u);
    EXPECT_TRUE(view.Errors[0].contains(DefaultLog("20040305", ".txt")))
        << view.Errors[0].toStdString();
    EXPECT_EQ(engine->State(), TRecordState::rsStarted);
}

INSTANTIATE_TEST_SUITE_P(Noticed, FailingCopyAtMidnightTest,
                         ::testing::Values(Midnight::MinuteCheck, Midnight::FirstChunk),
                         [](const auto& info) {
                             return std::string(info.param == Midnight::MinuteCheck ? "ByTheMinute"
                                                                                    : "ByAChunk");
                         });

// The tick comes from inside the handling of a line, as the view's callback runs. Switching there
// would change files and empty the memo under a text only partly handled, so the engine stays with
// the fifth until a later tick.
TEST_F(EngineTest, ATickDuringAReceivedTextWaitsForTheNextTick) {
    engine->ChangeState(TRecordCommand::rcStart);
    clock.Set(At(2004, 3, 5, 23, 59, 59));
    // Midnight passes while the text is being handled.
    view.OnMemoLine = [this] {
        clock.Set(At(2004, 3, 6, 0, 0, 10));
        engine->RolloverTimerTick();
    };
    Receive("handled across the tick");
    // Otherwise each later memo line would set the clock and tick again.
    view.OnMemoLine = nullptr;

    EXPECT_EQ(engine->LogBaseName(), LogFolder() + QStringLiteral("ATS_20040305"));
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "handled across the tick\r\n");

    engine->RolloverTimerTick();
    EXPECT_EQ(engine->LogBaseName(), LogFolder() + QStringLiteral("ATS_20040306"));
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "handled across the tick\r\n");
}

// A date that went back is a change of day like any other. The fifth's log is opened again for
// appending, so the line from before the switch has to survive.
TEST_F(EngineTest, SettingTheClockBackADayAppendsToThatDaysFile) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("on the fifth");
    clock.Set(At(2004, 3, 6));
    engine->RolloverTimerTick();
    Receive("on the sixth");
    clock.Set(At(2004, 3, 5, 18));
    engine->RolloverTimerTick();
    Receive("the fifth again");

    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "on the fifth\r\nthe fifth again\r\n");
    EXPECT_EQ(ReadFile(DefaultLog("20040306")), "on the sixth\r\n");
    EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040305.log"));
}

// The first run's line is already in the copy when the second run's memo is saved at midnight. It
// must be neither overwritten nor written twice.
TEST_F(EngineTest, TheCopyOfADaysSecondRunFollowsTheFirstRunsLines) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("first run");
    engine->SaveDoubleLog(); // as the window's close does
    engine->ChangeState(TRecordCommand::rcStop);
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("second run");
    clock.Set(At(2004, 3, 6));
    engine->RolloverTimerTick();

    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), "first run\r\nsecond run\r\n");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "first run\r\nsecond run\r\n");
}

TEST_F(EngineTest, LinesOfADayWhoseLogCannotOpenAreKeptForTheNextFile) {
    engine->ChangeState(TRecordCommand::rcStart);
    // The new day's folder lies below a plain file, so it can never be made.
    WriteFile(dir.File(QStringLiteral("plain")), "");
    // The fifth's log is already open, so the new path first matters when the tick opens the
    // sixth's.
    SetLogSetting("edtLogPath_Text", dir.File(QStringLiteral("plain/logs")));
    clock.Set(At(2004, 3, 6));
    engine->RolloverTimerTick();
    EXPECT_FALSE(engine->LogOpen());

    Receive("kept in memory");
    EXPECT_FALSE(view.WriteFailure.isEmpty());

    // With a usable folder back, the next start writes the kept line to the new file and clears
    // the failure.
    SetLogSetting("edtLogPath_Text", LogFolder());
    engine->ChangeState(TRecordCommand::rcStop);
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(ReadFile(DefaultLog("20040306")), "kept in memory\r\n");
    EXPECT_EQ(view.WriteFailure, QString());
}

// A pipe named like the next day's log would take its lines, or hold the program in a
// write once it is full: the lines wait for a file instead, and the failure says why.
TEST_F(EngineTest, APipeAtTheNextDaysLogNameTakesNothing) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("on the fifth");
    const QString pipe = DefaultLog("20040306");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    // Opening a pipe for writing waits, or fails, while nobody reads it. With a reader there the
    // open could succeed, so an empty Taken() shows that the engine turned the pipe down for what
    // it is.
    const PipeReader reader(pipe);
    ASSERT_TRUE(reader.IsOpen());
    clock.Set(At(2004, 3, 6, 0, 0, 20));
    Receive("early on the sixth");

    EXPECT_EQ(reader.Taken(), QByteArray());
    EXPECT_TRUE(view.WriteFailure.contains(pipe)) << view.WriteFailure.toStdString();
    EXPECT_TRUE(view.WriteFailure.contains(QStringLiteral("именованный канал")))
        << view.WriteFailure.toStdString();
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "on the fifth\r\n");

    // No stop and start is needed here: the next chunk tries the name again, and the kept line
    // goes in ahead of the new one.
    ASSERT_TRUE(QFile::remove(pipe));
    Receive("later on the sixth");
    EXPECT_EQ(ReadFile(DefaultLog("20040306")), "early on the sixth\r\nlater on the sixth\r\n");
    EXPECT_EQ(view.WriteFailure, QString());
}

} // namespace
} // namespace ostrel::test
