/*
 * Checks the wording and pictures that go with a recording state. A table gives the text and tray
 * icon for each state, and the look of the pause/resume button is compared in the same loop. The
 * text for a lost port belongs to no state and is checked apart.
 */
#include "forms/state_words.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

struct StateWords {
    TRecordState State;
    const char* Text;
    int TrayIcon;
    // True for the paused state only.
    bool ResumeOffered;
};

TEST(StateWordsTest, EachStateHasItsTextTrayIconAndPauseResumeLook) {
    const StateWords table[] = {
        {TRecordState::rsStopped, "Процесс остановлен", 3, false},
        {TRecordState::rsPaused, "Процесс приостановлен", 0, true},
        {TRecordState::rsResumed, "Процесс возобновлен", 1, false},
        {TRecordState::rsStarted, "Процесс запущен", 2, false},
    };
    for (const StateWords& row : table) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(StateText(row.State), QString::fromUtf8(row.Text));
        EXPECT_EQ(TrayIconOfState(row.State), row.TrayIcon);
        // The button shows what a click will do, not the present state: while paused it offers to
        // resume and stays pressed, otherwise it offers to pause.
        const TPauseResumeLook& look = PauseResumeLookOf(row.State);
        if (row.ResumeOffered) {
            EXPECT_EQ(look.Caption, QStringLiteral("Продолжить"));
            EXPECT_EQ(look.Hint, QStringLiteral("Возобновить запись log-файла"));
            EXPECT_EQ(look.Command, TRecordCommand::rcResume);
            EXPECT_EQ(look.ImageIndex, 1);
            EXPECT_TRUE(look.Down);
        } else {
            EXPECT_EQ(look.Caption, QStringLiteral("Пауза"));
            EXPECT_EQ(look.Hint, QStringLiteral("Приостановить запись log-файла"));
            EXPECT_EQ(look.Command, TRecordCommand::rcPause);
            EXPECT_EQ(look.ImageIndex, 0);
            EXPECT_FALSE(look.Down);
        }
    }
    EXPECT_EQ(PortLostText(), QStringLiteral("Нет связи с портом, переподключение"));
}

} // namespace
} // namespace ostrel::test
