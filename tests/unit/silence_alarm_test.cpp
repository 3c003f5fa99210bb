/*
 * Drives the engine's alarm for a silent line by moving the clock with Wait() and feeding bytes
 * with Receive(). The alarm works only while recording, and it counts from the latest of the
 * start, the resume and the last byte. The view keeps a history: Silences gains an entry when the
 * alarm is raised and another when it ends, while DataBack gains one only when data ended it.
 */
#include "engine_fixture.h"

namespace ostrel::test {
namespace {

class SilenceAlarmTest : public EngineTest {
protected:
    // The command stays empty and event logging off, so a test changes nothing but the minutes; 0
    // switches the alarm off.
    void Alarm(int minutes) { engine->SetSignalSettings({minutes, {}, false}); }
};

TEST_F(SilenceAlarmTest, FiresOnceAfterTheMinutesAndEndsWithTheNextByte) {
    Alarm(15);
    engine->ChangeState(TRecordCommand::rcStart);
    // At the check below 28 minutes 59 seconds have passed since the start but only 14:59 since
    // the byte, so counting from the start would already have raised the alarm.
    Wait(14 * 60);
    Receive("first");
    const QDateTime lastByte = clock.Now();
    Wait(15 * 60 - 1);
    EXPECT_TRUE(view.Silences.empty()) << "counted from the last byte, not the start";
    Wait(1);
    EXPECT_EQ(view.SilentSince(), lastByte);
    EXPECT_EQ(engine->LineSilentSince(), lastByte);
    Wait(3600);
    EXPECT_EQ(view.Silences.size(), 1u) << "raised once, however long the silence";
    ASSERT_TRUE(view.DataBack.empty());

    Receive("again");
    ASSERT_EQ(view.DataBack.size(), 1u);
    // The pair is the beginning of the silence, which is the time of the last byte, and the moment
    // data came back.
    EXPECT_EQ(view.DataBack[0], std::make_pair(lastByte, clock.Now()));
    EXPECT_EQ(view.SilentSince(), std::nullopt);
    EXPECT_EQ(view.Memo.back(), "again");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "first\r\nagain\r\n") << "no marks while off";

    // The next silence counts from the byte that ended this one.
    const QDateTime again = clock.Now();
    Wait(15 * 60);
    EXPECT_EQ(view.SilentSince(), again);
    // Raised, ended by "again", raised once more.
    EXPECT_EQ(view.Silences.size(), 3u);
}

// An idle line wakes the engine when the alarm is due (and at the recheck), not every second;
// nothing waits while the alarm is off, raised or paused.
TEST_F(SilenceAlarmTest, ItsTimerWaitsForTheMomentTheAlarmIsDue) {
    // The longest single wait. With 15 minutes to go the timer is set to this and not to the whole
    // time; with 3 seconds to go it is set to 3000 ms. A wait of -1 means that no timer runs.
    constexpr int Recheck = TCEngine::SilenceRecheckMs;
    EXPECT_EQ(engine->SilenceTimerWaitMs(), -1) << "off by default";
    Alarm(15);
    EXPECT_EQ(engine->SilenceTimerWaitMs(), -1) << "not recording";
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(engine->SilenceTimerWaitMs(), Recheck);
    Wait(15 * 60 - 3);
    EXPECT_EQ(engine->SilenceTimerWaitMs(), 3000) << "the moment it is due";
    Wait(3);
    ASSERT_EQ(view.Silences.size(), 1u);
    EXPECT_EQ(engine->SilenceTimerWaitMs(), -1) << "raised: only a byte ends it";
    Receive("back");
    EXPECT_EQ(engine->SilenceTimerWaitMs(), Recheck) << "the next silence is waited for";
    engine->ChangeState(TRecordCommand::rcPause);
    EXPECT_EQ(engine->SilenceTimerWaitMs(), -1);
    engine->ChangeState(TRecordCommand::rcResume);
    EXPECT_EQ(engine->SilenceTimerWaitMs(), Recheck);
    Alarm(0);
    EXPECT_EQ(engine->SilenceTimerWaitMs(), -1);
}

TEST_F(SilenceAlarmTest, NeverWhilePausedOrStoppedAndCountsFromTheResume) {
    Alarm(5);
    Wait(3600); // stopped
    engine->ChangeState(TRecordCommand::rcStart);
    engine->ChangeState(TRecordCommand::rcPause);
    // A byte that arrives during a pause is dropped and must not start the count either.
    Receive("dropped while paused");
    Wait(3600);
    EXPECT_TRUE(view.Silences.empty());

    engine->ChangeState(TRecordCommand::rcResume);
    const QDateTime resumed = clock.Now();
    // 299 of the 300 seconds: nothing yet, and the next second raises it. The hour spent paused
    // does not count.
    Wait(4 * 60 + 59);
    EXPECT_TRUE(view.Silences.empty());
    Wait(1);
    EXPECT_EQ(view.SilentSince(), resumed);

    // A pause ends it without data.
    engine->ChangeState(TRecordCommand::rcPause);
    EXPECT_EQ(view.SilentSince(), std::nullopt);
    EXPECT_TRUE(view.DataBack.empty());

    engine->ChangeState(TRecordCommand::rcResume);
    Wait(5 * 60);
    ASSERT_TRUE(view.SilentSince());
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(view.SilentSince(), std::nullopt);
    EXPECT_TRUE(view.DataBack.empty());
    Wait(3600);
    // The pause and the stop each ended one alarm, and as no data came, DataBack stayed empty.
    EXPECT_EQ(view.Silences.size(), 4u) << "raised, ended, raised, ended";
}

TEST_F(SilenceAlarmTest, OffByDefaultAndSwitchedAtOnce) {
    engine->ChangeState(TRecordCommand::rcStart);
    Wait(7 * 24 * 3600);
    EXPECT_TRUE(view.Silences.empty()) << "0 minutes, the default, is off";

    // Switched on while recording: the silence so far counts.
    Alarm(10);
    // No time passes between the two lines: the new setting is applied to the week already gone,
    // far more than 10 minutes.
    ASSERT_TRUE(view.SilentSince());
    // Switched off: the alarm ends, and nothing comes back.
    Alarm(0);
    EXPECT_EQ(view.SilentSince(), std::nullopt);
    Wait(3600);
    EXPECT_EQ(view.Silences.size(), 2u);
}

TEST_F(SilenceAlarmTest, ALostPortIsSilentTooAndReportsAreNoData) {
    Alarm(1);
    engine->ChangeState(TRecordCommand::rcStart);
    // The alarm has to be raised with the port gone, and the chunks after it are of kinds that
    // must leave it standing; only received data ends it.
    port->RequestHangup();
    Wait(60);
    EXPECT_TRUE(view.SilentSince()) << "a pulled adapter is what the alarm is for";
    port->Deliver("Comm Event: framing error", TChunkEnd::Report);
    EXPECT_TRUE(view.SilentSince()) << "a line error is no data";
    port->Deliver("", TChunkEnd::Quiet);
    EXPECT_TRUE(view.SilentSince()) << "nor is the quiet after a line";
    Receive("data");
    EXPECT_EQ(view.SilentSince(), std::nullopt);
}

} // namespace
} // namespace ostrel::test
