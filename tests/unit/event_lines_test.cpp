/*
 * Drives the engine through starts, pauses, hangups, silences and a full disk, and compares the
 * whole log file with the expected bytes. Event lines are marks that share the file with the
 * received records, so the tests check their order, their times and that a mark does not split a
 * record. The fake port delivers chunks, the fake clock moves only when told to, and the timer
 * ticks are called by hand, which makes each expected time exact.
 */
#include "engine_fixture.h"

#include "text/code_page.h"

#include <cerrno>

namespace ostrel::test {
namespace {

// An engine whose port opens /dev/ttyUSB0, with the alarm at 15 minutes.
class EventLinesTest : public EngineTest {
protected:
    // Replaces the engine the fixture built with one of these settings. It has to come before the
    // first command, as the recording state of the earlier engine goes with it.
    void UseEvents(bool logEvents) {
        EngineEnvironment environment = Environment();
        environment.Signals = {15, {}, logEvents};
        // Event lines name the device and not the port, so COM1 has to lead to one. Other port
        // names get an empty device.
        environment.PortDevice = [](const QString& port) {
            return port == QStringLiteral("COM1") ? QStringLiteral("/dev/ttyUSB0") : QString();
        };
        Restart(environment);
    }
    // The clock starts at 14:05:09 on 5 March 2004, and these tests stay within that day, so one
    // file holds the whole run.
    QByteArray Log() const { return ReadFile(DefaultLog("20040305")); }
};

// The parameter is the option that turns event lines on.
class EveryEventTest : public EventLinesTest, public ::testing::WithParamInterface<bool> {};

// Runs the same events with the option on and off; the received records must come out the same
// either way.
TEST_P(EveryEventTest, EachEventIsOneMarkedLineAndNoneWithTheOptionOff) {
    const bool logEvents = GetParam();
    UseEvents(logEvents);
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("A\r\n");
    Wait(60);
    engine->ChangeState(TRecordCommand::rcPause);
    // These 20 bytes are what the resume line reports as not recorded.
    Receive("dropped while paused");
    Wait(60);
    engine->ChangeState(TRecordCommand::rcResume);
    port->RequestHangup();
    // The loss is marked at 14:07:09 and the return two seconds later, at 14:07:11.
    clock.AddSeconds(2);
    engine->ReconnectTimerTick();
    // With the 2 seconds above this makes 15 minutes from 14:07:09, so the silence mark comes at
    // 14:22:09. It counts from 14:07:09 and not from the record at 14:05:09, as the pause lay
    // between.
    Wait(15 * 60 - 2);
    // A further check during the same silence adds no second mark. It also takes the clock to
    // 14:23:09, which makes the silence 16 min 0 s when B arrives.
    Wait(60);
    Receive("B");
    engine->ChangeState(TRecordCommand::rcStop);

    // B was delivered without a line end; the log gives it one.
    const QByteArray received = "A\r\nB\r\n";
    if (!logEvents) {
        EXPECT_EQ(Log(), received) << "the file as it always was";
    } else {
        EXPECT_EQ(
            Log(),
            Mark("14:05:09", QStringLiteral("запись начата, порт /dev/ttyUSB0")) + "A\r\n" +
                Mark("14:06:09", QStringLiteral("запись приостановлена")) +
                Mark("14:07:09", QStringLiteral("запись возобновлена, не записано байт: 20")) +
                Mark("14:07:09", QStringLiteral("нет связи с портом /dev/ttyUSB0")) +
                Mark("14:07:11", QStringLiteral("связь с портом /dev/ttyUSB0 восстановлена")) +
                Mark("14:22:09", QStringLiteral("нет данных с 05.03.2004 14:07:09")) +
                Mark("14:23:09",
                     QStringLiteral("данные снова поступают, тишина длилась 16 мин 0 с")) +
                "B\r\n" + Mark("14:23:09", QStringLiteral("запись остановлена")));
    }
    EXPECT_EQ(view.Memo, (std::vector<QByteArray>{"A", "B"})) << "the memo has received lines only";
}

INSTANTIATE_TEST_SUITE_P(Option, EveryEventTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// A record cut by the pause is ended, its rest counted with the pause; each pause counts its
// own bytes, and one ended by the stop says no count.
TEST_F(EventLinesTest, TheResumeLineSaysWhatItsPauseDidNotRecord) {
    // Trace of the counts: the first pause drops CD and EF with its line end, 2 + 4 = 6 bytes; the
    // second drops none; the third drops the 4 bytes of "lost".
    UseEvents(true);
    engine->ChangeState(TRecordCommand::rcStart);
    // A full chunk leaves its record open, so the pause has to end AB with a line end before its
    // own mark.
    port->Deliver("AB", TChunkEnd::Full);
    engine->ChangeState(TRecordCommand::rcPause);
    port->Deliver("CD", TChunkEnd::Full);
    port->Deliver("EF\r\n");
    engine->ChangeState(TRecordCommand::rcResume);
    engine->ChangeState(TRecordCommand::rcPause);
    engine->ChangeState(TRecordCommand::rcResume);
    Receive("G");
    engine->ChangeState(TRecordCommand::rcPause);
    Receive("lost");
    engine->ChangeState(TRecordCommand::rcStop);

    const QByteArray paused = Mark("14:05:09", QStringLiteral("запись приостановлена"));
    EXPECT_EQ(
        Log(),
        Mark("14:05:09", QStringLiteral("запись начата, порт /dev/ttyUSB0")) + "AB\r\n" + paused +
            Mark("14:05:09", QStringLiteral("запись возобновлена, не записано байт: 6")) + paused +
            Mark("14:05:09", QStringLiteral("запись возобновлена, не записано байт: 0")) + "G\r\n" +
            paused + Mark("14:05:09", QStringLiteral("запись остановлена")));
    // The sum over the three pauses: 6 + 0 + 4.
    EXPECT_EQ(engine->DayFigures().PausedBytes, 10);
    // The last pause alone; its count is still there after the stop.
    EXPECT_EQ(engine->DayFigures().PauseBytes, 4);
}

// The loss and the return both happen while ABCD is still coming in. Their marks are held back
// until the quiet chunk completes ABCDEF, then follow in the order they happened.
TEST_F(EventLinesTest, AMarkWaitsForTheLineThatAFullChunkLeftOpen) {
    UseEvents(true);
    engine->ChangeState(TRecordCommand::rcStart);
    port->Deliver("AB", TChunkEnd::Full);
    port->RequestHangup();
    engine->ReconnectTimerTick();
    port->Deliver("CD", TChunkEnd::Full);
    port->Deliver("EF\r\n", TChunkEnd::Quiet);
    port->Deliver("GH", TChunkEnd::Full);
    port->RequestHangup();
    // The stop ends the open GH, which lets out the waiting loss mark before the stop's own.
    engine->ChangeState(TRecordCommand::rcStop);

    EXPECT_EQ(Log(),
              Mark("14:05:09", QStringLiteral("запись начата, порт /dev/ttyUSB0")) + "ABCDEF\r\n" +
                  Mark("14:05:09", QStringLiteral("нет связи с портом /dev/ttyUSB0")) +
                  Mark("14:05:09", QStringLiteral("связь с портом /dev/ttyUSB0 восстановлена")) +
                  "GH\r\n" + Mark("14:05:09", QStringLiteral("нет связи с портом /dev/ttyUSB0")) +
                  Mark("14:05:09", QStringLiteral("запись остановлена")));
}

TEST_F(EventLinesTest, ADiskThatRefusesWritesKeepsTheMarksInOrderWithTheLines) {
    UseEvents(true);
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(ENOSPC);
    Receive("kept");
    port->RequestHangup();
    // The mark queues behind the refused record instead of going its own way, which is what keeps
    // the order once the disk takes writes again.
    EXPECT_TRUE(engine->PendingLog().endsWith(
        Mark("14:05:09", QStringLiteral("нет связи с портом /dev/ttyUSB0"))));

    files.Heal();
    // The tick brings the port back, and with its mark the backlog goes out too, oldest first.
    engine->ReconnectTimerTick();
    EXPECT_EQ(Log(),
              Mark("14:05:09", QStringLiteral("запись начата, порт /dev/ttyUSB0")) + "kept\r\n" +
                  Mark("14:05:09", QStringLiteral("нет связи с портом /dev/ttyUSB0")) +
                  Mark("14:05:09", QStringLiteral("связь с портом /dev/ttyUSB0 восстановлена")));
    EXPECT_TRUE(engine->PendingLog().isEmpty());
}

// Also the mark of bytes dropped from the bound, which comes whatever the option: a record
// that streams on without a pause while the disk is full must not get it in its middle.
TEST_F(EngineTest, TheMarkOfDroppedBytesStandsOnALineOfItsOwn) {
    engine->ChangeState(TRecordCommand::rcStart);
    port->Deliver("head", TChunkEnd::Full);
    files.FailAppends(ENOSPC);
    const QByteArray piece(65535, 'x');
    // As many whole pieces as the backlog can hold. The loop sends two more, so 2 * 65535 = 131070
    // bytes are lost and counted in the marker.
    const int fitting = int(TLogBacklog::Limit / piece.size());
    for (int i = 0; i < fitting + 2; ++i)
        port->Deliver(piece, TChunkEnd::Full);
    files.Heal();
    // The marker carries 14:06:09, the time of the tick after the disk healed, and not the
    // 14:05:09 at which the bytes were dropped.
    clock.AddSeconds(60);
    engine->RolloverTimerTick();
    // The rest of the streaming record lands after the marker on a line of its own; the part
    // before it was closed with a line end.
    port->Deliver("tail", TChunkEnd::Quiet);

    const QByteArray logged = ReadFile(DefaultLog("20040305"));
    const QByteArray marker =
        EncodeCp1251(QStringLiteral("--- 05.03.2004 14:06:09 Ostrel: потеряно %1 байт: log-файл "
                                    "не принимал запись ---\r\n")
                         .arg(2 * piece.size()));
    ASSERT_TRUE(logged.startsWith("head" + piece)) << logged.left(80).toStdString();
    EXPECT_TRUE(logged.endsWith(piece + "\r\n" + marker + "tail\r\n"))
        << logged.right(200).toStdString();
}

} // namespace
} // namespace ostrel::test
