#include "engine_fixture.h"

namespace ostrel::test {
namespace {

TEST_F(EngineTest, ALostPortIsShownRetriedQuietlyAndRecordingGoesOn) {
    engine->ChangeState(3);
    Receive("before");
    port->RequestHangup();

    EXPECT_FALSE(port->IsOpen);
    EXPECT_TRUE(engine->PortLost());
    EXPECT_EQ(engine->State(), rsStarted);
    EXPECT_TRUE(engine->LogOpen());
    EXPECT_EQ(view.StateText, PortLostText());
    EXPECT_EQ(view.TrayHint, PortLostText());

    port->NextOpen = FakeCommPort::OpenOutcome::Raises;
    EXPECT_NO_THROW(engine->ReconnectTimerTick());
    port->NextOpen = FakeCommPort::OpenOutcome::ReturnsFalse;
    engine->ReconnectTimerTick();
    EXPECT_TRUE(engine->PortLost());

    engine->ChangeState(1); // a pause while the port is away still shows the loss
    EXPECT_EQ(view.StateText, PortLostText());
    engine->ChangeState(2);

    port->NextOpen = FakeCommPort::OpenOutcome::Opens;
    engine->ReconnectTimerTick();
    EXPECT_FALSE(engine->PortLost());
    EXPECT_TRUE(port->IsOpen);
    EXPECT_EQ(view.StateText, QStringLiteral("Процесс возобновлен"));
    Receive("after");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "before\r\nafter\r\n");
}

TEST_F(EngineTest, AStopEndsTheRetriesAndLateRequestsChangeNothing) {
    engine->ChangeState(3);
    port->RequestHangup();
    port->RequestHangup(); // the reader and the writer may both give up
    EXPECT_EQ(port->Closes, 1);

    engine->ChangeState(0);
    EXPECT_FALSE(engine->PortLost());
    EXPECT_EQ(view.StateText, QStringLiteral("Процесс остановлен"));
    const int opens = port->Opens;
    engine->ReconnectTimerTick();
    EXPECT_EQ(port->Opens, opens);

    port->RequestHangup(); // delivered after the stop
    EXPECT_FALSE(engine->PortLost());
    EXPECT_EQ(view.StateText, QStringLiteral("Процесс остановлен"));
}

} // namespace
} // namespace ostrel::test
