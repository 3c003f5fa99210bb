#include "engine_fixture.h"

#include "text/code_page.h"

#include <cerrno>

namespace ostrel::test {
namespace {

// The largest chunk the port hands over, ending in a line end that the engine replaces with
// its own: 65535 bytes in the log. A letter of its own for each, to see the order.
QByteArray BigLine(int index) {
    return QByteArray(65533, char('a' + index % 26)) + "\r\n";
}

enum class Recovery { NextLine, MinuteCheck };

class BoundedBacklogTest : public EngineTest, public ::testing::WithParamInterface<Recovery> {};

TEST_P(BoundedBacklogTest, KeepsTheOldestUpToTheBoundAndMarksTheRest) {
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(ENOSPC);
    const int fitting = int(TLogBacklog::Limit / 65535);
    const int lines = fitting + 5;
    QByteArray kept;
    for (int i = 0; i < lines; ++i) {
        Receive(BigLine(i));
        if (i < fitting)
            kept += BigLine(i);
    }
    const std::int64_t dropped = std::int64_t(lines - fitting) * 65535;
    EXPECT_EQ(engine->PendingLog(), kept);
    EXPECT_EQ(view.Dropped, dropped);
    EXPECT_EQ(engine->LostBytes(), kept.size() + dropped);
    EXPECT_EQ(view.Memo.size(), std::size_t(lines)); // the window still shows every line

    files.Heal();
    clock.AddSeconds(60);
    QByteArray expected = kept + Marker("05.03.2004 14:06:09", dropped);
    if (GetParam() == Recovery::NextLine) {
        Receive("after");
        expected += "after\r\n";
    } else {
        engine->RolloverTimerTick();
    }
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), expected);
    EXPECT_EQ(view.Dropped, 0);
    EXPECT_EQ(view.WriteFailure, QString());
    EXPECT_EQ(engine->LostBytes(), dropped); // written down, still lost in this run
}

INSTANTIATE_TEST_SUITE_P(Recoveries, BoundedBacklogTest,
                         ::testing::Values(Recovery::NextLine, Recovery::MinuteCheck),
                         [](const auto& info) {
                             return std::string(info.param == Recovery::NextLine ? "NextLine"
                                                                                 : "MinuteCheck");
                         });

TEST_F(EngineTest, ALineAcceptedAfterAGapComesAfterItsMarker) {
    engine->ChangeState(TRecordCommand::rcStart);
    const int fitting = int(TLogBacklog::Limit / 65535);
    files.FailAppends(ENOSPC);
    for (int i = 0; i <= fitting; ++i)
        Receive(BigLine(i)); // the last one is dropped
    // The disk takes one line's worth, then is full again: room for one more line, which
    // must follow the marker of the one dropped before it.
    files.FailAppends(ENOSPC, 65535);
    Receive("x");
    files.Heal();
    engine->RolloverTimerTick();
    const QByteArray logged = ReadFile(DefaultLog("20040305"));
    EXPECT_TRUE(
        logged.endsWith(BigLine(fitting - 1) + Marker("05.03.2004 14:05:09", 65535) + "x\r\n"))
        << logged.right(200).toStdString();
}

struct StopCase {
    const char* Name;
    bool HealedBeforeStop;
};

class StopWithKeptTextTest : public EngineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopWithKeptTextTest, TriesOnceMoreAndReportsWhatIsLeft) {
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(ENOSPC);
    Receive("kept");
    if (GetParam().HealedBeforeStop)
        files.Heal();
    engine->ChangeState(TRecordCommand::rcStop);

    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    if (GetParam().HealedBeforeStop) {
        EXPECT_EQ(ReadFile(DefaultLog("20040305")), "kept\r\n");
        EXPECT_EQ(engine->LostBytes(), 0);
        EXPECT_TRUE(view.Errors.empty());
    } else {
        EXPECT_EQ(engine->LostBytes(), 6);
        ASSERT_EQ(view.Errors.size(), 1u);
        EXPECT_TRUE(view.Errors[0].contains(QStringLiteral("потеряно 6 байт")))
            << view.Errors[0].toStdString();
        EXPECT_TRUE(view.Errors[0].contains(SystemErrorText(ENOSPC)));
        // Kept for the next start: the minute's check leaves it, and the reason, alone.
        engine->RolloverTimerTick();
        EXPECT_TRUE(view.WriteFailure.contains(SystemErrorText(ENOSPC)))
            << view.WriteFailure.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, StopWithKeptTextTest,
                         ::testing::Values(StopCase{"DiskFull", false},
                                           StopCase{"DiskFreedMeanwhile", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ostrel::test
