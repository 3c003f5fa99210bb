#include "engine_fixture.h"

#include "platform/exception.h"

namespace ostrel::test {
namespace {

// Commands that lead from a fresh engine to each state.
std::vector<std::uint8_t> RouteTo(TRecordState state) {
    switch (state) {
    case rsStopped:
        return {};
    case rsPaused:
        return {3, 1};
    case rsResumed:
        return {3, 1, 2};
    case rsStarted:
        return {3};
    }
    return {};
}

struct Transition {
    TRecordState From;
    std::uint8_t Command;
    TRecordState To;
    bool Shown; // the display is refreshed
};

class TransitionTest : public EngineTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(TransitionTest, FollowsTheTable) {
    const Transition t = GetParam();
    for (std::uint8_t command : RouteTo(t.From))
        engine->ChangeState(command);
    ASSERT_EQ(engine->State(), t.From);
    const int shownBefore = view.StateShown;

    engine->ChangeState(t.Command);

    EXPECT_EQ(engine->State(), t.To);
    EXPECT_EQ(view.StateShown - shownBefore, t.Shown ? 1 : 0);
    const bool recording = t.To != rsStopped;
    EXPECT_EQ(engine->LogOpen(), recording);
    EXPECT_EQ(port->IsOpen, recording);
}

INSTANTIATE_TEST_SUITE_P(
    AllStatesAndCommands, TransitionTest,
    ::testing::Values(
        Transition{rsStopped, 0, rsStopped, false}, Transition{rsStopped, 1, rsStopped, false},
        Transition{rsStopped, 2, rsStopped, false}, Transition{rsStopped, 3, rsStarted, true},
        Transition{rsPaused, 0, rsStopped, true}, Transition{rsPaused, 1, rsPaused, false},
        Transition{rsPaused, 2, rsResumed, true}, Transition{rsPaused, 3, rsPaused, false},
        Transition{rsResumed, 0, rsStopped, true}, Transition{rsResumed, 1, rsPaused, true},
        Transition{rsResumed, 2, rsResumed, false}, Transition{rsResumed, 3, rsResumed, false},
        Transition{rsStarted, 0, rsStopped, true}, Transition{rsStarted, 1, rsPaused, true},
        Transition{rsStarted, 2, rsStarted, false}, Transition{rsStarted, 3, rsStarted, false},
        Transition{rsStarted, 7, rsStarted, false}));

TEST_F(EngineTest, ShowsEachStateInTheWindowAndTheTray) {
    struct Step {
        std::uint8_t Command;
        const char* Text;
        int TrayIcon;
        bool ResumeOffered;
    };
    const Step steps[] = {
        {3, "Процесс запущен", 2, false},
        {1, "Процесс приостановлен", 0, true},
        {2, "Процесс возобновлен", 1, false},
        {0, "Процесс остановлен", 3, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Text);
        engine->ChangeState(step.Command);
        EXPECT_EQ(view.StateText, QString::fromUtf8(step.Text));
        EXPECT_EQ(view.TrayHint, QString::fromUtf8(step.Text));
        EXPECT_EQ(view.TrayIcon, step.TrayIcon);
        EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040305.log"));
        if (step.ResumeOffered) {
            EXPECT_EQ(view.Look.Caption, QStringLiteral("Продолжить"));
            EXPECT_EQ(view.Look.Hint, QStringLiteral("Возобновить запись log-файла"));
            EXPECT_EQ(view.Look.Tag, 2);
            EXPECT_EQ(view.Look.ImageIndex, 1);
            EXPECT_TRUE(view.Look.Down);
        } else {
            EXPECT_EQ(view.Look.Caption, QStringLiteral("Пауза"));
            EXPECT_EQ(view.Look.Hint, QStringLiteral("Приостановить запись log-файла"));
            EXPECT_EQ(view.Look.Tag, 1);
            EXPECT_EQ(view.Look.ImageIndex, 0);
            EXPECT_FALSE(view.Look.Down);
        }
    }
}

TEST_F(EngineTest, BeforeTheFirstStartNoFileNameIsShown) {
    engine->ShowState();
    EXPECT_EQ(view.StateText, QStringLiteral("Процесс остановлен"));
    EXPECT_EQ(view.LogFileName, QString());
    EXPECT_EQ(engine->GetLogFileName(), QString());
}

TEST_F(EngineTest, PortErrorLeavesEverythingStoppedAndALaterStartWorks) {
    engine->ShowState();
    const int shownBefore = view.StateShown;
    port->NextOpen = FakeCommPort::OpenOutcome::Raises;

    try {
        engine->ChangeState(3);
        FAIL() << "the port error did not reach the caller";
    } catch (const ECommsError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Error opening com port"));
    }
    EXPECT_EQ(engine->State(), rsStopped);
    EXPECT_FALSE(engine->LogOpen());
    EXPECT_EQ(port->Closes, 1);
    EXPECT_EQ(view.StateShown, shownBefore) << "the display stays as it was";

    port->NextOpen = FakeCommPort::OpenOutcome::Opens;
    engine->ChangeState(3);
    EXPECT_EQ(engine->State(), rsStarted);
    EXPECT_TRUE(engine->LogOpen());
}

TEST_F(EngineTest, PortThatCannotStartLeavesTheStateStoppedAndShowsIt) {
    port->NextOpen = FakeCommPort::OpenOutcome::ReturnsFalse;
    engine->ChangeState(3);
    EXPECT_EQ(engine->State(), rsStopped);
    EXPECT_FALSE(engine->LogOpen());
    EXPECT_EQ(view.StateText, QStringLiteral("Процесс остановлен"));
}

TEST_F(EngineTest, LogThatCannotOpenSaysWhyAndLeavesThePortAlone) {
    // Two levels below a missing folder: only the last level would be created.
    const QString folder = dir.File(QStringLiteral("missing/deeper"));
    SetLogSetting("edtLogPath_Text", folder);

    try {
        engine->ChangeState(3);
        FAIL() << "the failed start was not reported";
    } catch (const EFileError& error) {
        EXPECT_TRUE(error.Message().contains(folder + QStringLiteral("/ATS_20040305.log")))
            << error.what();
        EXPECT_TRUE(error.Message().contains(SystemErrorText(ENOENT))) << error.what();
    }
    EXPECT_EQ(engine->State(), rsStopped);
    EXPECT_FALSE(engine->LogOpen());
    EXPECT_EQ(port->Opens, 0);
    EXPECT_EQ(view.LogFileName, QStringLiteral("ATS_20040305.log"));
    EXPECT_EQ(view.StateText, QStringLiteral("Процесс остановлен"));
}

TEST_F(EngineTest, PortSettingsArriveUnchangedAndWaitForTheNextOpen) {
    EXPECT_EQ(port->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(port->CommPort(), TCommPort::Com1);
    EXPECT_EQ(port->DataBits(), TDataBits::_8);
    EXPECT_EQ(port->Parity(), TParity::None);
    EXPECT_EQ(port->StopBits(), TStopBits::_1);

    engine->SetPortSettings(12, 3, 2, 4, 255);
    EXPECT_EQ(port->BaudRate(), TBaudRate::_256000);
    EXPECT_EQ(port->CommPort(), TCommPort::Com4);
    EXPECT_EQ(port->DataBits(), TDataBits::_6);
    EXPECT_EQ(port->Parity(), TParity::Space);
    EXPECT_EQ(std::uint8_t(port->StopBits()), 255);
}

TEST_F(EngineTest, StartAfterTheComponentWasFreedFailsQuietly) {
    engine->FreeComm();
    engine->ChangeState(3);
    EXPECT_EQ(engine->State(), rsStopped);
    EXPECT_FALSE(engine->LogOpen());
}

} // namespace
} // namespace ostrel::test
