#include "support/environment_variable.h"
#include "unit/engine_fixture.h"

namespace ostrel::test {
namespace {

class DayFiguresTest : public EngineTest {};

// What arrives while recording counts as bytes and lines, today and in the run; a report of
// the port counts as a line error only; bytes of a paused recording count apart.
TEST_F(DayFiguresTest, CountWhatArrivesByDayRunAndState) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("abc\r\ndef\r\n");               // two lines, their ends trimmed
    port->Deliver("12345", TChunkEnd::Full); // a line that goes on
    EXPECT_EQ(engine->DayFigures().LinesToday, 2);
    port->Deliver("", TChunkEnd::Quiet); // ... and ends
    port->Deliver("Frame error", TChunkEnd::Report);
    TDayFigures figures = engine->DayFigures();
    EXPECT_EQ(figures.BytesToday, 15);
    EXPECT_EQ(figures.LinesToday, 3);
    EXPECT_EQ(figures.LineErrors, 1);
    EXPECT_EQ(figures.PausedBytes, 0);
    EXPECT_EQ(figures.LastData, At(2004, 3, 5, 14, 5, 9));
    EXPECT_EQ(view.Figures, figures);

    clock.Set(At(2004, 3, 5, 15, 0, 0));
    engine->ChangeState(TRecordCommand::rcPause);
    Receive("not recorded");
    figures = engine->DayFigures();
    EXPECT_EQ(figures.PausedBytes, 12);
    EXPECT_EQ(figures.BytesToday, 15);
    EXPECT_EQ(figures.LastData, At(2004, 3, 5, 15, 0, 0));
    EXPECT_EQ(view.Figures, figures);

    // A new day: today's figures start again, the run's go on.
    clock.Set(At(2004, 3, 6, 0, 0, 5));
    EXPECT_EQ(engine->DayFigures().BytesToday, 0);
    engine->RolloverTimerTick(); // the view hears of it without waiting for data
    EXPECT_EQ(view.Figures.Day, QDate(2004, 3, 6));
    EXPECT_EQ(view.Figures.LinesToday, 0);
    engine->ChangeState(TRecordCommand::rcResume);
    Receive("x");
    figures = engine->DayFigures();
    EXPECT_EQ(figures.Day, QDate(2004, 3, 6));
    EXPECT_EQ(figures.BytesToday, 1);
    EXPECT_EQ(figures.LinesToday, 1);
    EXPECT_EQ(figures.BytesThisRun, 16);
    EXPECT_EQ(figures.LinesThisRun, 4);
    EXPECT_EQ(DayFiguresText(figures), QStringLiteral("Сегодня - байт: 1, строк: 1\n"
                                                      "С запуска - байт: 16, строк: 4\n"
                                                      "Во время паузы (не записано) - байт: 12\n"
                                                      "Ошибок линии: 1\n"
                                                      "Последние данные: 06.03.2004 00:00:05"));

    // Stopped, nothing is read, and nothing that came would count.
    engine->ChangeState(TRecordCommand::rcStop);
    Receive("late");
    EXPECT_EQ(engine->DayFigures().BytesThisRun, 16);
    EXPECT_EQ(engine->DayFigures().PausedBytes, 12);
}

// The time of the last data is told in local time also where that is not UTC.
TEST_F(DayFiguresTest, LastDataShowsInLocalTime) {
    const EnvironmentVariable zone("TZ", QByteArray("Europe/Berlin"));
    clock.Set(At(2004, 3, 6, 0, 0, 5));
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("x");
    EXPECT_TRUE(DayFiguresText(engine->DayFigures())
                    .endsWith(QStringLiteral("Последние данные: 06.03.2004 00:00:05")));
}

TEST_F(DayFiguresTest, NothingYetSaysSo) {
    TDayFigures none;
    none.Day = QDate(2004, 3, 5);
    EXPECT_EQ(engine->DayFigures(), none);
    EXPECT_TRUE(DayFiguresText(engine->DayFigures()).endsWith(QStringLiteral("не было")));
}

} // namespace
} // namespace ostrel::test
