/*
 * Drives the recording engine through a fake port and a fake view, first over a table of states
 * and commands, then through failed starts. Each table row brings a fresh engine to its first
 * state with real commands, sends one more, and compares the state, the number of display
 * refreshes, and whether the log and the port are open. The later tests show what a failed start
 * leaves behind: the state stopped and the log closed, whichever of the two could not open.
 */
#include "engine_fixture.h"

#include "errors/exception.h"

namespace ostrel::test {
namespace {

// Commands that lead from a fresh engine to each state.
std::vector<TRecordCommand> RouteTo(TRecordState state) {
    using enum TRecordCommand;
    switch (state) {
    case TRecordState::rsStopped:
        return {};
    case TRecordState::rsPaused:
        return {rcStart, rcPause};
    case TRecordState::rsResumed:
        // A resume counts only after a pause: sent straight after a start it leaves the state at
        // rsStarted, so the route needs all three commands.
        return {rcStart, rcPause, rcResume};
    case TRecordState::rsStarted:
        return {rcStart};
    }
    // Only a value outside the four states gets here; its empty route leaves the engine stopped,
    // and the ASSERT_EQ on the first state then fails.
    return {};
}

struct Transition {
    TRecordState From;
    TRecordCommand Command;
    TRecordState To;
    bool Shown; // the display is refreshed
};

// Joins the engine fixture with one table row; gtest builds a new fixture for each row, so no row
// sees the state another one left.
class TransitionTest : public EngineTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(TransitionTest, FollowsTheTable) {
    const Transition t = GetParam();
    for (TRecordCommand command : RouteTo(t.From))
        engine->ChangeState(command);
    // If the route did not lead to the wanted state, the row ends here, since the checks below
    // would judge a different transition.
    ASSERT_EQ(engine->State(), t.From);
    // Taken after the route, whose own commands refresh the display too; only the refresh by the
    // command under test may count.
    const int shownBefore = view.StateShown;

    engine->ChangeState(t.Command);

    EXPECT_EQ(engine->State(), t.To);
    EXPECT_EQ(view.StateShown - shownBefore, t.Shown ? 1 : 0);
    // Paused counts as recording: the log and the port stay open through a pause, and only
    // rsStopped closes both.
    const bool recording = t.To != TRecordState::rsStopped;
    EXPECT_EQ(engine->LogOpen(), recording);
    EXPECT_EQ(port->IsOpen, recording);
}

constexpr auto rsStopped = TRecordState::rsStopped;
constexpr auto rsPaused = TRecordState::rsPaused;
constexpr auto rsResumed = TRecordState::rsResumed;
constexpr auto rsStarted = TRecordState::rsStarted;
constexpr auto Stop = TRecordCommand::rcStop;
constexpr auto Pause = TRecordCommand::rcPause;
constexpr auto Resume = TRecordCommand::rcResume;
constexpr auto Start = TRecordCommand::rcStart;
// Read from a hand-made value: none of the four.
constexpr auto Unknown = TRecordCommand(7);

// Four states times four commands give sixteen rows, and the last row adds a command outside the
// enumeration. An ignored command has the same state on both sides and no refresh: Start while
// resumed stays rsResumed and does not turn into rsStarted. Every real change refreshes the
// display once, as rsPaused with Resume does on its way to rsResumed.
INSTANTIATE_TEST_SUITE_P(AllStatesAndCommands, TransitionTest,
                         ::testing::Values(Transition{rsStopped, Stop, rsStopped, false},
                                           Transition{rsStopped, Pause, rsStopped, false},
                                           Transition{rsStopped, Resume, rsStopped, false},
                                           Transition{rsStopped, Start, rsStarted, true},
                                           Transition{rsPaused, Stop, rsStopped, true},
                                           Transition{rsPaused, Pause, rsPaused, false},
                                           Transition{rsPaused, Resume, rsResumed, true},
                                           Transition{rsPaused, Start, rsPaused, false},
                                           Transition{rsResumed, Stop, rsStopped, true},
                                           Transition{rsResumed, Pause, rsPaused, true},
                                           Transition{rsResumed, Resume, rsResumed, false},
                                           Transition{rsResumed, Start, rsResumed, false},
                                           Transition{rsStarted, Stop, rsStopped, true},
                                           Transition{rsStarted, Pause, rsPaused, true},
                                           Transition{rsStarted, Resume, rsStarted, false},
                                           Transition{rsStarted, Start, rsStarted, false},
                                           Transition{rsStarted, Unknown, rsStarted, false}));

TEST_F(EngineTest, ShowsEachStateInTheWindowAndTheTray) {
    // The engine reports the state; the window words it.
    const std::pair<TRecordCommand, TRecordState> steps[] = {
        {Start, rsStarted}, {Pause, rsPaused}, {Resume, rsResumed}, {Stop, rsStopped}};
    // The steps build on one another, so their order matters: each command is valid only in the
    // state the step before it left.
    for (const auto& [command, state] : steps) {
        SCOPED_TRACE(int(state));
        engine->ChangeState(command);
        EXPECT_EQ(view.State, state);
        EXPECT_FALSE(view.PortLost);
        // The name is expected after the stop as well: ending the recording does not clear it from
        // the display.
        EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040305.log"));
    }
}

TEST_F(EngineTest, BeforeTheFirstStartNoFileNameIsShown) {
    engine->ShowState();
    EXPECT_EQ(view.State, TRecordState::rsStopped);
    EXPECT_FALSE(view.PortLost);
    EXPECT_EQ(view.LogFileName, QString());
    EXPECT_EQ(engine->GetLogFileName(), QString());
}

TEST_F(EngineTest, PortErrorLeavesEverythingStoppedAndALaterStartWorks) {
    engine->ShowState();
    const int shownBefore = view.StateShown;
    port->NextOpen = FakeCommPort::OpenOutcome::Raises;

    try {
        engine->ChangeState(TRecordCommand::rcStart);
        // Reached only if ChangeState returns normally. An exception of another type is not caught
        // here and fails the test through gtest.
        FAIL() << "the port error did not reach the caller";
    } catch (const ECommsError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Error opening com port"));
    }
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    EXPECT_FALSE(engine->LogOpen());
    // The port is closed once although its open failed, so a half-made opening is not left behind.
    EXPECT_EQ(port->Closes, 1);
    EXPECT_EQ(view.StateShown, shownBefore) << "the display stays as it was";

    port->NextOpen = FakeCommPort::OpenOutcome::Opens;
    // The same engine and port are used again: the failure must leave nothing that blocks a second
    // start.
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(engine->State(), TRecordState::rsStarted);
    EXPECT_TRUE(engine->LogOpen());
}

TEST_F(EngineTest, PortThatCannotStartLeavesTheStateStoppedAndShowsIt) {
    port->NextOpen = FakeCommPort::OpenOutcome::ReturnsFalse;
    // Here the port reports failure by its return value, so ChangeState comes back normally and
    // the caller learns of it from the state alone.
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    // The log is opened before the port is tried, so a port that fails must not leave it open.
    EXPECT_FALSE(engine->LogOpen());
    EXPECT_EQ(view.State, TRecordState::rsStopped);
    EXPECT_FALSE(view.PortLost);
}

TEST_F(EngineTest, LogThatCannotOpenSaysWhyAndLeavesThePortAlone) {
    // Two levels below a missing folder: only the last level would be created.
    const QString folder = dir.File(QStringLiteral("missing/deeper"));
    SetLogSetting("edtLogPath_Text", folder);

    try {
        engine->ChangeState(TRecordCommand::rcStart);
        FAIL() << "the failed start was not reported";
    } catch (const EFileError& error) {
        // The message has to name the full path and carry the system's own text for ENOENT, so
        // that the user can tell which folder is missing.
        EXPECT_TRUE(error.Message().contains(folder + QStringLiteral("/ATS_20040305.log")))
            << error.what();
        EXPECT_TRUE(error.Message().contains(SystemErrorText(ENOENT))) << error.what();
    }
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    EXPECT_FALSE(engine->LogOpen());
    // No open was even tried: the log comes first, and its failure ends the start before the port
    // is touched.
    EXPECT_EQ(port->Opens, 0);
    // The name is shown although no such file could be made, unlike before the first start, when
    // it is empty.
    EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040305.log"));
    EXPECT_EQ(view.State, TRecordState::rsStopped);
    EXPECT_FALSE(view.PortLost);
}

TEST_F(EngineTest, PortSettingsArriveUnchangedAndWaitForTheNextOpen) {
    EXPECT_EQ(port->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(port->CommPort(), TCommPort::Com1);
    EXPECT_EQ(port->DataBits(), TDataBits::_8);
    EXPECT_EQ(port->Parity(), TParity::None);
    EXPECT_EQ(port->StopBits(), TStopBits::_1);

    // The arguments are ordinals in the order baud rate, port, data bits, parity, stop bits. They
    // count from zero, so 3 means Com4 and 2 means six data bits.
    engine->SetPortSettings(12, 3, 2, 4, 255);
    EXPECT_EQ(port->BaudRate(), TBaudRate::_256000);
    EXPECT_EQ(port->CommPort(), TCommPort::Com4);
    EXPECT_EQ(port->DataBits(), TDataBits::_6);
    EXPECT_EQ(port->Parity(), TParity::Space);
    // Compared as a number, because 255 must come through as given, neither clamped nor replaced
    // by a default.
    EXPECT_EQ(std::uint8_t(port->StopBits()), 255);
}

TEST_F(EngineTest, StartAfterTheComponentWasFreedFailsQuietly) {
    engine->FreeComm();
    // There is no try block: an exception leaving ChangeState would fail the test, so the start
    // has to give up without one.
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    EXPECT_FALSE(engine->LogOpen());
}

} // namespace
} // namespace ostrel::test
