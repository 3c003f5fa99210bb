/*
 * Runs the engine with its real serial component and log file over a pseudo-terminal. What a test
 * writes at the terminal's master end comes in through the link named as COM1 and ends up both in
 * the day's log and in the fake view's memo. The bytes arrive some time after the write, so the
 * tests wait on the log, or on PortLost(), before they check the rest. Reconnecting happens when a
 * test calls the timer's tick itself.
 */
#include "engine/engine.h"
#include "fakes/fake_engine_view.h"
#include "fakes/manual_clock.h"
#include "ini/ini_file.h"
#include "ports/serial_device.h"
#include "serial/comms_error.h"
#include "serial/kest_comm32.h"
#include "settings/settings.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The engine with the real serial component; COM1 is a link to a pseudo-terminal's slave,
// so the test can take the device away and bring another back under the same name.
class RecordingOverPtyTest : public ::testing::Test {
protected:
    // The ini file names the link as COM1, not the slave behind it, so the engine can open the
    // same path again after another terminal has taken its place. The entry has to be written
    // before LoadSettings() reads it, and the devices set before the engine can ask for a port.
    RecordingOverPtyTest() {
        TIniFile(settings).WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"), link);
        LinkTo(*terminal);
        EngineEnvironment environment;
        const Settings stored = LoadSettings(settings, dir.Path() + u'/');
        environment.Log = stored.Log;
        devices.SetDevices(stored.Devices);
        environment.Clock = &clock;
        environment.Files = &files;
        environment.CreatePort = [this] { return std::make_unique<TKestComm32>(devices); };
        engine = std::make_unique<TCEngine>(environment);
        engine->SetView(&view);
    }

    // QFile::link() fails if the name exists, so the old link goes first. A failed ASSERT leaves
    // this function alone; its caller goes on.
    void LinkTo(const PseudoTerminal& pty) {
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(pty.SlavePath(), link));
    }

    QByteArray Log() const {
        return ReadFile(dir.File(QStringLiteral("LogFiles/ATS_20040305.log")));
    }

    TempDir dir;
    QString settings = dir.File(QStringLiteral("ostrel.ini"));
    QString link = dir.File(QStringLiteral("com1"));
    std::unique_ptr<PseudoTerminal> terminal = std::make_unique<PseudoTerminal>();
    ManualClock clock;
    PosixFileSystem files;
    LinuxSerialDevices devices{DefaultSettings({}).Devices};
    FakeEngineView view;
    // Declared last, so destroyed first: it was given pointers to the clock, the files and the
    // view, and CreatePort reaches the devices through the fixture.
    std::unique_ptr<TCEngine> engine;
};

TEST_F(RecordingOverPtyTest, ReceivedLinesReachTheLogExactly) {
    engine->ChangeState(TRecordCommand::rcStart);
    ASSERT_EQ(engine->State(), TRecordState::rsStarted);
    terminal->Write("12.03.04 09:15 201 01 84951234567 00:03:12\r\n");
    EXPECT_TRUE(WaitUntil([&] { return !Log().isEmpty(); }));
    EXPECT_EQ(Log(), "12.03.04 09:15 201 01 84951234567 00:03:12\r\n");
    EXPECT_EQ(view.Memo, (std::vector<QByteArray>{"12.03.04 09:15 201 01 84951234567 00:03:12"}));
    engine->ChangeState(TRecordCommand::rcStop);
}

TEST_F(RecordingOverPtyTest, AnUnpluggedPortIsReopenedAndRecordingGoesOnInTheSameLog) {
    engine->ChangeState(TRecordCommand::rcStart);
    terminal->Write("before\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Log() == "before\r\n"; }));

    terminal.reset(); // unplugged: the device and its name are gone
    QFile::remove(link);
    ASSERT_TRUE(WaitUntil([&] { return engine->PortLost(); }));
    EXPECT_TRUE(view.PortLost);
    EXPECT_EQ(engine->State(), TRecordState::rsStarted);
    // With the link gone, opening COM1 fails; the tick must not throw, and the port stays lost for
    // the next tick to try.
    engine->ReconnectTimerTick(); // nothing there yet: tried again later, quietly
    EXPECT_TRUE(engine->PortLost());

    terminal = std::make_unique<PseudoTerminal>();
    LinkTo(*terminal);
    engine->ReconnectTimerTick();
    ASSERT_FALSE(engine->PortLost());
    EXPECT_EQ(view.State, TRecordState::rsStarted);
    EXPECT_FALSE(view.PortLost);
    terminal->Write("after\r\n");
    EXPECT_TRUE(WaitUntil([&] { return Log() == "before\r\nafter\r\n"; })) << Log().toStdString();
    engine->ChangeState(TRecordCommand::rcStop);
}

TEST_F(RecordingOverPtyTest, RecordsSentWithoutAPauseAreNeverCutByTheChunkSize) {
    engine->ChangeState(TRecordCommand::rcStart);
    // A printer emptying its buffer: 100 records of 49 bytes back to back, then a burst of
    // 5000 bytes with no line end at all.
    QByteArray records;
    // Six digits, 41 letters and the line end make 49 bytes. A cut at byte 2048 would fall 39
    // bytes into the 42nd record (41 * 49 = 2009), so a line end put in there would show.
    for (int i = 0; i < 100; ++i)
        records += QByteArray::number(100000 + i) + QByteArray(41, char('a' + i % 26)) + "\r\n";
    ASSERT_EQ(records.size(), 4900);
    QByteArray burst(5000, Qt::Uninitialized);
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char('A' + i % 26);
    ASSERT_TRUE(terminal->Write(records));
    // The records must be in the log before the burst goes out, or one read could take the end of
    // one with the start of the other.
    ASSERT_TRUE(WaitUntil([&] { return Log() == records; })) << Log().size();
    ASSERT_TRUE(terminal->Write(burst));
    EXPECT_TRUE(WaitUntil([&] { return Log() == records + burst + "\r\n"; })) << Log().size();
    // 100 line ends came with the records; the last one was added by the engine, as the burst has
    // none.
    EXPECT_EQ(Log().count("\r\n"), 101);
    ASSERT_EQ(view.Memo.size(), 2u);
    EXPECT_EQ(view.Memo[0], records.chopped(2));
    EXPECT_EQ(view.Memo[1], burst);
    engine->ChangeState(TRecordCommand::rcStop);
}

TEST_F(RecordingOverPtyTest, ASettingThePortRefusesFailsTheStartAndNothingIsRecorded) {
    engine->SetPortSettings(6, 0, 0, 0, 0); // 4 data bits
    try {
        engine->ChangeState(TRecordCommand::rcStart);
        ADD_FAILURE() << "the start went on";
    } catch (const ECommsError& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Порт %1 не принимает настройку «биты данных: 4»").arg(link));
    }
    // A refused start leaves nothing half open: no log, and the slave closed again.
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
    EXPECT_FALSE(engine->LogOpen());
    EXPECT_FALSE(terminal->SlaveOpen());
}

} // namespace
} // namespace ostrel::test
