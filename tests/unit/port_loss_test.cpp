/*
 * Drives a recording engine through two port losses: one that ends in a reconnection, and one cut
 * short by a stop. RequestHangup starts the loss, NextOpen sets how the fake port answers the next
 * open, and ReconnectTimerTick is called by hand in place of a timer. What the engine reports and
 * what the view was told are checked separately.
 */
#include "engine_fixture.h"

namespace ostrel::test {
namespace {

TEST_F(EngineTest, ALostPortIsShownRetriedQuietlyAndRecordingGoesOn) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("before");
    port->RequestHangup();

    EXPECT_FALSE(port->IsOpen);
    EXPECT_TRUE(engine->PortLost());
    EXPECT_EQ(engine->State(), TRecordState::rsStarted);
    EXPECT_TRUE(engine->LogOpen());
    EXPECT_TRUE(view.PortLost);

    // NextOpen is set before the tick that uses it. A raised error must stay inside the tick, and
    // a plain false must leave the port lost.
    port->NextOpen = FakeCommPort::OpenOutcome::Raises;
    EXPECT_NO_THROW(engine->ReconnectTimerTick());
    port->NextOpen = FakeCommPort::OpenOutcome::ReturnsFalse;
    engine->ReconnectTimerTick();
    EXPECT_TRUE(engine->PortLost());

    engine->ChangeState(
        TRecordCommand::rcPause); // a pause while the port is away still shows the loss
    EXPECT_EQ(view.State, TRecordState::rsPaused);
    EXPECT_TRUE(view.PortLost);
    engine->ChangeState(TRecordCommand::rcResume);

    port->NextOpen = FakeCommPort::OpenOutcome::Opens;
    engine->ReconnectTimerTick();
    EXPECT_FALSE(engine->PortLost());
    EXPECT_TRUE(port->IsOpen);
    EXPECT_EQ(view.State, TRecordState::rsResumed);
    EXPECT_FALSE(view.PortLost);
    Receive("after");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "before\r\nafter\r\n");
}

TEST_F(EngineTest, AStopEndsTheRetriesAndLateRequestsChangeNothing) {
    engine->ChangeState(TRecordCommand::rcStart);
    port->RequestHangup();
    port->RequestHangup(); // the reader and the writer may both give up
    EXPECT_EQ(port->Closes, 1);

    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_FALSE(engine->PortLost());
    EXPECT_EQ(view.State, TRecordState::rsStopped);
    EXPECT_FALSE(view.PortLost);
    // Counted after the stop, so a tick that still tried the port would show as one open more.
    const int opens = port->Opens;
    engine->ReconnectTimerTick();
    EXPECT_EQ(port->Opens, opens);

    port->RequestHangup(); // delivered after the stop
    EXPECT_FALSE(engine->PortLost());
    EXPECT_EQ(view.State, TRecordState::rsStopped);
    EXPECT_FALSE(view.PortLost);
}

} // namespace
} // namespace ostrel::test
