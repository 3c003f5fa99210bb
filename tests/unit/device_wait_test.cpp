#include "engine_fixture.h"

#include "text/code_page.h"

namespace ostrel::test {
namespace {

// An engine whose port opens /dev/ttyUSB0, with the event lines on.
class DeviceWaitTest : public EngineTest {
protected:
    DeviceWaitTest() {
        EngineEnvironment environment = Environment();
        environment.Signals = {0, {}, true};
        environment.PortDevice = [](const QString&) { return QStringLiteral("/dev/ttyUSB0"); };
        Restart(environment);
    }

    void StartUnattended(FakeCommPort::OpenOutcome outcome) {
        port->NextOpen = outcome;
        engine->ChangeState(TRecordCommand::rcStart, TStartOrigin::Unattended);
    }
    QByteArray Log() const { return ReadFile(DefaultLog("20040305")); }
};

struct AbsentCase {
    const char* Name;
    FakeCommPort::OpenOutcome Outcome;
    PortAbsence Absence;
    const char* Mark;
};

class AbsentDeviceTest : public DeviceWaitTest, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(AbsentDeviceTest, AStartNobodyClickedWaitsAndRecordsOnceTheDeviceOpens) {
    const AbsentCase& c = GetParam();
    EXPECT_NO_THROW(StartUnattended(c.Outcome));
    EXPECT_EQ(engine->State(), TRecordState::rsStarted);
    EXPECT_EQ(engine->DeviceAwaited(), c.Absence);
    EXPECT_TRUE(engine->LogOpen());
    EXPECT_FALSE(port->IsOpen);
    EXPECT_EQ(view.Awaited, c.Absence);
    EXPECT_EQ(view.AwaitedDevice, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_FALSE(view.PortLost);
    EXPECT_TRUE(view.Errors.empty());

    // Tried again quietly, as a lost port is, for as long as it takes.
    clock.AddSeconds(2);
    engine->ReconnectTimerTick();
    engine->ReconnectTimerTick();
    EXPECT_EQ(port->Opens, 3);
    EXPECT_EQ(engine->DeviceAwaited(), c.Absence);
    EXPECT_TRUE(view.Errors.empty());

    port->NextOpen = FakeCommPort::OpenOutcome::Opens;
    clock.AddSeconds(2);
    engine->ReconnectTimerTick();
    EXPECT_TRUE(port->IsOpen);
    EXPECT_EQ(engine->DeviceAwaited(), PortAbsence::None);
    EXPECT_EQ(view.Awaited, PortAbsence::None);
    EXPECT_EQ(view.State, TRecordState::rsStarted);
    const int opens = port->Opens;
    engine->ReconnectTimerTick();
    EXPECT_EQ(port->Opens, opens) << "no more tries once it is open";

    Receive("A");
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(Log(), Mark("14:05:09", QStringLiteral("запись начата, порт /dev/ttyUSB0")) +
                         Mark("14:05:09", QString::fromUtf8(c.Mark)) +
                         Mark("14:05:13", QStringLiteral("порт /dev/ttyUSB0 открыт")) + "A\r\n" +
                         Mark("14:05:13", QStringLiteral("запись остановлена")));
}

INSTANTIATE_TEST_SUITE_P(
    , AbsentDeviceTest,
    ::testing::Values(AbsentCase{"Missing", FakeCommPort::OpenOutcome::Missing,
                                 PortAbsence::Missing, "ожидание устройства /dev/ttyUSB0"},
                      AbsentCase{"Busy", FakeCommPort::OpenOutcome::Busy, PortAbsence::Busy,
                                 "ожидание устройства /dev/ttyUSB0: занято другой программой"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DeviceWaitTest, WhatWaitingWouldNotMendAndAClickedStartFailAtOnce) {
    // A permission or a path that is no port: the start fails as it always did.
    port->NextOpen = FakeCommPort::OpenOutcome::Raises;
    EXPECT_THROW(engine->ChangeState(TRecordCommand::rcStart, TStartOrigin::Unattended),
                 ECommsError);
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    EXPECT_FALSE(engine->LogOpen());

    // The user clicked: they are there to hear why, also for a missing device.
    for (const auto outcome :
         {FakeCommPort::OpenOutcome::Missing, FakeCommPort::OpenOutcome::Busy}) {
        port->NextOpen = outcome;
        EXPECT_THROW(engine->ChangeState(TRecordCommand::rcStart), ECommsError);
        EXPECT_EQ(engine->State(), TRecordState::rsStopped);
        EXPECT_EQ(engine->DeviceAwaited(), PortAbsence::None);
        EXPECT_FALSE(engine->LogOpen());
    }
    const int opens = port->Opens;
    engine->ReconnectTimerTick();
    EXPECT_EQ(port->Opens, opens) << "nothing is waited for";
}

TEST_F(DeviceWaitTest, AReasonThatChangesIsShownAndStopAndPauseActAsForALostPort) {
    StartUnattended(FakeCommPort::OpenOutcome::Missing);
    // The device has come, but another program took it first.
    port->NextOpen = FakeCommPort::OpenOutcome::Busy;
    engine->ReconnectTimerTick();
    EXPECT_EQ(view.Awaited, PortAbsence::Busy);
    // A failure of another kind meanwhile (a permission not yet set) is tried again quietly.
    port->NextOpen = FakeCommPort::OpenOutcome::Raises;
    EXPECT_NO_THROW(engine->ReconnectTimerTick());
    EXPECT_EQ(view.Awaited, PortAbsence::Busy);

    // A pause still waits and shows the wait; what comes while paused is dropped.
    engine->ChangeState(TRecordCommand::rcPause);
    EXPECT_EQ(view.State, TRecordState::rsPaused);
    EXPECT_EQ(view.Awaited, PortAbsence::Busy);
    port->NextOpen = FakeCommPort::OpenOutcome::Opens;
    engine->ReconnectTimerTick();
    EXPECT_EQ(view.Awaited, PortAbsence::None);
    Receive("dropped");
    engine->ChangeState(TRecordCommand::rcResume);
    Receive("kept");
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_TRUE(
        Log().endsWith("kept\r\n" + Mark("14:05:09", QStringLiteral("запись остановлена"))));
    EXPECT_FALSE(Log().contains("dropped"));

    // A stop ends the wait: nothing is tried any more, nothing waits.
    StartUnattended(FakeCommPort::OpenOutcome::Missing);
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(engine->DeviceAwaited(), PortAbsence::None);
    EXPECT_EQ(view.Awaited, PortAbsence::None);
    EXPECT_EQ(view.State, TRecordState::rsStopped);
    EXPECT_FALSE(engine->LogOpen());
    const int opens = port->Opens;
    engine->ReconnectTimerTick();
    EXPECT_EQ(port->Opens, opens);
    EXPECT_EQ(engine->LostBytes(), 0);
}

} // namespace
} // namespace ostrel::test
