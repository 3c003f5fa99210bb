#include "engine/engine.h"
#include "forms/state_words.h"

#include <gtest/gtest.h>

#include <set>

namespace ostrel::test {
namespace {

constexpr TRecordState AllStates[] = {TRecordState::rsStopped, TRecordState::rsPaused,
                                      TRecordState::rsResumed, TRecordState::rsStarted};

// The words themselves are checked where they are shown: the main window's panel, tray tip
// and pause button (main_form_test), the service's status line (service_status_test). Here:
// what the tables must give whatever their words.
TEST(StateWordsTest, EachStateHasItsTextTrayIconAndPauseResumeLook) {
    std::set<QString> texts{PortLostText()};
    std::set<int> icons;
    for (const TRecordState state : AllStates) {
        SCOPED_TRACE(int(state));
        // Told apart from every other state and from a lost port.
        EXPECT_FALSE(StateText(state).isEmpty());
        EXPECT_TRUE(texts.insert(StateText(state)).second) << StateText(state).toStdString();
        // A picture of its own among the tray's four state pictures.
        EXPECT_TRUE(TrayIconOfState(state) >= 0 && TrayIconOfState(state) < 4);
        EXPECT_TRUE(icons.insert(TrayIconOfState(state)).second);

        // Only a pause is resumed, with the button held down; the command offered is one the
        // state takes, but for a stopped recording, which has nothing to pause.
        const TPauseResumeLook look = PauseResumeLookOf(state);
        const bool paused = state == TRecordState::rsPaused;
        EXPECT_EQ(look.Command, paused ? TRecordCommand::rcResume : TRecordCommand::rcPause);
        EXPECT_EQ(look.Down, paused);
        EXPECT_EQ(TCEngine::StateTakes(state, look.Command), state != TRecordState::rsStopped);
    }
    // The two looks differ in all the user sees.
    EXPECT_NE(PauseLook().Caption, ResumeLook().Caption);
    EXPECT_NE(PauseLook().Hint, ResumeLook().Hint);
    EXPECT_NE(PauseLook().ImageIndex, ResumeLook().ImageIndex);
}

} // namespace
} // namespace ostrel::test
