#include "engine/day_log_count.h"
#include "support/environment_variable.h"
#include "unit/engine_fixture.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

class DayFiguresTest : public EngineTest {
protected:
    // With event lines on, which are no received lines.
    void RestartWithEvents() {
        EngineEnvironment environment = Environment();
        environment.Signals.LogEvents = true;
        Restart(environment);
    }
    // Today's bytes and lines.
    TDayCount Today() const {
        const TDayFigures figures = engine->DayFigures();
        return {figures.BytesToday, figures.LinesToday};
    }
    QStringList StateFiles() const {
        return QDir(StateFolder()).entryList({QStringLiteral("day-figures-*")}, QDir::Files);
    }
};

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

// A line ends at CR LF, a lone LF or a lone CR, also where the chunks split a CR LF: the
// figures count as the time stamps do, and a run that counts the day's log finds as many.
TEST_F(DayFiguresTest, ALineEndsAtCrLfALoneLfOrALoneCr) {
    struct Chunk {
        QByteArray Bytes;
        TChunkEnd End = TChunkEnd::Quiet;
    };
    struct Case {
        const char* Name;
        std::vector<Chunk> Chunks;
    };
    const Case cases[] = {
        {"lone LFs", {{"a\nb\n"}}},
        {"lone CRs", {{"a\rb\r"}}},
        {"CR LFs", {{"a\r\nb\r\n"}}},
        {"CR LF split", {{"a\r", TChunkEnd::Full}, {"\nb\r\n"}}},
        {"last CR LF split", {{"a\r\nb\r", TChunkEnd::Full}, {"\n"}}},
        {"LF after a full chunk", {{"a", TChunkEnd::Full}, {"\nb"}}},
    };
    for (const bool stamps : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << (stamps ? ", stamped" : ""));
            QDir(LogFolder()).removeRecursively();
            QDir(StateFolder()).removeRecursively();
            Restart();
            SetLogSetting("cbxTimeStamps_Checked", QString::number(int(stamps)));
            engine->ChangeState(TRecordCommand::rcStart);
            for (const Chunk& chunk : c.Chunks)
                port->Deliver(chunk.Bytes, chunk.End);
            const QByteArray log = ReadFile(DefaultLog("20040305"));
            EXPECT_EQ(engine->DayFigures().LinesToday, 2) << log.toStdString();
            // Stamped, each line has its stamp.
            EXPECT_EQ(log.count("14:05:09.000 "), stamps ? 2 : 0) << log.toStdString();
            engine.reset(); // killed: nothing kept
            ASSERT_TRUE(StateFiles().isEmpty());
            Restart();
            engine->ChangeState(TRecordCommand::rcStart);
            EXPECT_EQ(engine->DayFigures().LinesToday, 2) << log.toStdString();
        }
    }
}

// A restart on the day goes on from the earlier runs' figures, exactly as they counted them;
// the event lines of the log are none of them. The run's own figures start from nothing, and
// so do a new day's.
TEST_F(DayFiguresTest, TodaysFiguresGoOnAcrossRestartsOfTheDay) {
    RestartWithEvents();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("one\ntwo\n"); // 8 bytes received
    Receive("three\r\n");
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(Today(), (TDayCount{8 + 7, 3}));

    RestartWithEvents();
    EXPECT_EQ(Today(), TDayCount{}); // nothing is read before a start
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(Today(), (TDayCount{15, 3}));
    EXPECT_EQ(view.Figures.LinesToday, 3); // shown at the start, before any data
    Receive("four");
    engine->ChangeState(TRecordCommand::rcStop);
    // A stop and a start in one run count on.
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("five");
    engine->ChangeState(TRecordCommand::rcStop);
    TDayFigures figures = engine->DayFigures();
    EXPECT_EQ(Today(), (TDayCount{23, 5}));
    EXPECT_EQ(figures.BytesThisRun, 8);
    EXPECT_EQ(figures.LinesThisRun, 2);

    // After midnight: the new day's log holds nothing yet.
    clock.Set(At(2004, 3, 6, 0, 0, 5));
    RestartWithEvents();
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(Today(), TDayCount{});
    Receive("six");
    EXPECT_EQ(Today(), (TDayCount{3, 1}));
}

// Killed, or the power cut: the next run takes what the last run kept (at its stop, or once
// a minute) and counts the log's lines written after that, a torn last line among them.
TEST_F(DayFiguresTest, AfterACrashTheLogsLaterLinesCount) {
    RestartWithEvents();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("one\n");
    clock.AddSeconds(60);
    engine->RolloverTimerTick();
    ASSERT_EQ(StateFiles().size(), 1);
    Receive("two\r\n");
    port->Deliver("torn", TChunkEnd::Full);
    EXPECT_EQ(Today(), (TDayCount{4 + 5 + 4, 1 + 1}));
    engine.reset(); // killed in the middle of a record

    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")).right(8), "\r\ntorn\r\n");
    // The torn record is a line now, as the log shows it.
    EXPECT_EQ(Today(), (TDayCount{4 + 5 + 4, 3}));
}

// A state file broken, foreign or out of date never stops a start: the day's log is counted.
TEST_F(DayFiguresTest, AStateThatDoesNotFitTheLogCountsTheLog) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("one\r\n");
    Receive("two\r\n");
    engine->ChangeState(TRecordCommand::rcStop);
    ASSERT_EQ(StateFiles().size(), 1);
    const QString stateFile = QDir(StateFolder()).filePath(StateFiles().front());
    const QByteArray kept = ReadFile(stateFile);
    ASSERT_TRUE(kept.contains(DefaultLog("20040305").toUtf8())) << kept.toStdString();
    // The kept figures are told apart from the log's by a count the log cannot give.
    QByteArray inflated = kept;
    inflated.replace("\n10\n2\n", "\n1000\n200\n");
    ASSERT_NE(inflated, kept);

    struct Case {
        const char* Name;
        QByteArray State;
        TDayCount Expected;
    };
    QByteArray otherLog = inflated;
    otherLog.replace("ATS_20040305.log", "ATS_20040304.log");
    QByteArray otherDay = inflated;
    otherDay.replace("2004-03-05", "2004-03-04");
    QByteArray negative = inflated;
    negative.replace("\n1000\n", "\n-1000\n");
    QByteArray longer = inflated;
    longer.replace("\n10\n", "\n99\n"); // the kept length, beyond the log's
    const Case cases[] = {
        {"kept", inflated, {1000 + 3, 200 + 1}}, // and the log's line after it
        {"empty", "", {13, 3}},
        {"garbage", QByteArray("\x00\xff\n\n\n\n\n\n\n", 9), {13, 3}},
        {"another log's", otherLog, {13, 3}},
        {"another day's", otherDay, {13, 3}},
        {"negative", negative, {13, 3}},
        {"beyond the log", longer, {13, 3}},
        {"huge", QByteArray(1 << 20, '7'), {13, 3}},
    };
    // A line after the kept length: the next run counts it, whatever the state says.
    WriteFile(DefaultLog("20040305"), ReadFile(DefaultLog("20040305")) + "3\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(stateFile, c.State);
        Restart();
        engine->ChangeState(TRecordCommand::rcStart);
        EXPECT_EQ(engine->State(), TRecordState::rsStarted);
        EXPECT_EQ(Today(), c.Expected);
        engine.reset(); // nothing kept over the case's state
    }
    // A pipe at the name would hold the start in its open.
    QFile::remove(stateFile);
    ASSERT_EQ(::mkfifo(QFile::encodeName(stateFile).constData(), 0600), 0);
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(Today(), (TDayCount{13, 3}));
    engine.reset();
    QFile::remove(stateFile);

    // A log made again under its name (an editor's save) is another file.
    WriteFile(stateFile, inflated);
    WriteFile(dir.File(QStringLiteral("edited")), ReadFile(DefaultLog("20040305")));
    ASSERT_EQ(::rename(QFile::encodeName(dir.File(QStringLiteral("edited"))).constData(),
                       QFile::encodeName(DefaultLog("20040305")).constData()),
              0);
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    EXPECT_EQ(Today(), (TDayCount{13, 3}));
}

// The count of a log read in blocks: a CR LF and a time stamp across a block's end, a line
// longer than a block, the program's own lines, a report of the port, a torn last line.
TEST(DayLogCountTest, CountsTheReceivedLinesOfTheLog) {
    TempDir dir;
    const QString file = dir.File(QStringLiteral("day.log"));
    constexpr qsizetype Block = 1 << 20;
    QByteArray log = QByteArray(Block - 1, 'a') + "\r\n"; // CR at the block's end
    log += "b\n";                                         // 2 lines
    log += "--- 05.03.2004 14:05:09 Ostrel: запись начата, порт COM1 ---\r\n"; // none
    log += "--- 05.03.2004 14:05:09 Ostrel: no end\r\n";                       // a line
    log += "05.03.2004 14:05:09.250 Comm Event: Frame error, EvtMask = 8\r\n"; // none
    log += "05.03.2004 14:05:09.250 stamped\r";                                // 7 + 1 bytes
    log += QByteArray(2 * Block, 'c') + "\n"; // longer than a block
    log += "torn";
    WriteFile(file, log);
    const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(descriptor, -1);
    const std::optional<TDayCount> count = CountLoggedLines(descriptor, 0, log.size());
    const std::optional<TDayCount> tail = CountLoggedLines(descriptor, Block + 3, log.size());
    ::close(descriptor);
    ASSERT_TRUE(count && tail);
    const std::int64_t first = Block + 1 + 2;
    const std::int64_t noEnd = QByteArray("--- 05.03.2004 14:05:09 Ostrel: no end\r\n").size();
    const std::int64_t rest = noEnd + 8 + 2 * Block + 1 + 4;
    EXPECT_EQ(*count, (TDayCount{first + rest, 6}));
    EXPECT_EQ(*tail, (TDayCount{rest, 4})); // from just after "b\n"
}

} // namespace
} // namespace ostrel::test
