// Headless as a systemd service of Type=notify: what it tells a test-owned NOTIFY_SOCKET, and
// the example service as systemd reads it.

#include "support/headless_run.h"
#include "support/notify_socket.h"
#include "support/pseudo_terminal.h"
#include "support/reference_run.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {
namespace {

using ServiceTest = HeadlessRunTest;

// The last message that begins with `start`, or nothing yet.
QString Last(NotifySocket& socket, const QString& start) {
    const QStringList& messages = socket.Messages();
    const auto found = std::find_if(messages.rbegin(), messages.rend(),
                                    [&start](const QString& m) { return m.startsWith(start); });
    return found == messages.rend() ? QString() : *found;
}

TEST_F(ServiceTest, TellsReadyStatusAndWatchdogToTheServiceManager) {
    NotifySocket socket(dir.File(QStringLiteral("notify")));
    ASSERT_TRUE(socket.IsOpen());
    PseudoTerminal terminal;
    HeadlessRecorder recorder(Folder("service"));
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    recorder.Start(
        {QStringLiteral("NOTIFY_SOCKET=") + socket.Path(), QStringLiteral("WATCHDOG_USEC=200000")});

    // Ready once the port is open and the day's file named, in one message with the status.
    const QString where = terminal.SlavePath() + QStringLiteral(" → ") + recorder.Log();
    ASSERT_TRUE(WaitUntil([&] { return !Last(socket, QStringLiteral("READY=1")).isEmpty(); }))
        << socket.Messages().join(u'|').toStdString() << recorder.ErrorText().toStdString();
    EXPECT_TRUE(terminal.SlaveOpen());
    EXPECT_EQ(Last(socket, QStringLiteral("READY=1")),
              QStringLiteral("READY=1\nSTATUS=") + where + QStringLiteral("; строк сегодня: 0"));

    ASSERT_TRUE(terminal.Write("first\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == "first\r\n"; }));
    ASSERT_TRUE(terminal.Write("second\r\n"));
    ASSERT_TRUE(WaitUntil([&] {
        return Last(socket, QStringLiteral("STATUS=")) ==
               QStringLiteral("STATUS=") + where + QStringLiteral("; строк сегодня: 2");
    })) << socket.Messages().join(u'|').toStdString();

    // Pings at half the interval the manager asked for, from the running loop: three take
    // 0.3 s, held against plain runs of the same binary, which a busy machine slows alike.
    const qsizetype pings = socket.Count(QStringLiteral("WATCHDOG=1"));
    QElapsedTimer pinged;
    pinged.start();
    EXPECT_TRUE(WaitUntil([&] { return socket.Count(QStringLiteral("WATCHDOG=1")) >= pings + 3; }));
    const qint64 pingsMs = pinged.elapsed();
    const qint64 plainMs = PlainRunMs(ProgramBinary(), QProcessEnvironment::systemEnvironment());
    EXPECT_LT(pingsMs, 10 * plainMs + 2000) << "a plain run took " << plainMs << " ms";

    // The device goes away: the status says since when.
    terminal.Close();
    ASSERT_TRUE(WaitUntil([&] {
        return Last(socket, QStringLiteral("STATUS="))
            .contains(QStringLiteral("нет связи с портом с "));
    })) << socket.Messages().join(u'|').toStdString()
        << recorder.ErrorText().toStdString();
    EXPECT_TRUE(
        Last(socket, QStringLiteral("STATUS=")).contains(QStringLiteral("строк сегодня: 2")));

    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.ErrorText().toStdString();
    EXPECT_EQ(socket.Count(QStringLiteral("STOPPING=1")), 1);
}

// The adapter is plugged in after the service started at boot: the service is up and says
// what it waits for, rather than failing and being restarted over and over, and records once
// the device is there.
TEST_F(ServiceTest, ADeviceThatComesLateIsWaitedForAndThenRecorded) {
    NotifySocket socket(dir.File(QStringLiteral("notify")));
    ASSERT_TRUE(socket.IsOpen());
    ASSERT_TRUE(QDir().mkpath(dir.File(QStringLiteral("by-id"))));
    const QString device = dir.File(QStringLiteral("by-id/usb-FTDI_FT232R-if00-port0"));
    const QString debugFile = dir.File(QStringLiteral("debug.txt"));
    HeadlessRecorder recorder(Folder("late"));
    recorder.Set("Devices", "COM1", device);
    recorder.Start({QStringLiteral("NOTIFY_SOCKET=") + socket.Path(),
                    QStringLiteral("OSTREL_DEBUG_FILE=") + debugFile});

    const QString waiting = QStringLiteral("Ожидание устройства ") + device;
    ASSERT_TRUE(WaitUntil([&] { return !Last(socket, QStringLiteral("READY=1")).isEmpty(); }))
        << socket.Messages().join(u'|').toStdString() << recorder.ErrorText().toStdString();
    EXPECT_EQ(Last(socket, QStringLiteral("READY=1")),
              QStringLiteral("READY=1\nSTATUS=") + waiting + QStringLiteral("; строк сегодня: 0"));
    ASSERT_TRUE(recorder.Reported(waiting.toUtf8())) << recorder.ErrorText().toStdString();
    // Tried again and again, and said once.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(debugFile).count("Error opening com port") >= 3; }))
        << ReadFile(debugFile).toStdString();
    EXPECT_TRUE(recorder.Running());
    EXPECT_EQ(recorder.ErrorText().count(waiting), 1) << recorder.ErrorText().toStdString();
    EXPECT_FALSE(recorder.Errors().contains("Error opening com port"))
        << recorder.ErrorText().toStdString();

    // Plugged in: udev makes the link to the new device.
    PseudoTerminal terminal;
    ASSERT_TRUE(QFile::link(terminal.SlavePath(), device));
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.ErrorText().toStdString();
    const QString where = device + QStringLiteral(" → ") + recorder.Log();
    ASSERT_TRUE(terminal.Write("came late\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == "came late\r\n"; }));
    ASSERT_TRUE(WaitUntil([&] {
        return Last(socket, QStringLiteral("STATUS=")) ==
               QStringLiteral("STATUS=") + where + QStringLiteral("; строк сегодня: 1");
    })) << socket.Messages().join(u'|').toStdString();

    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.ErrorText().toStdString();
}

// Nothing came, nothing was lost: a stop while waiting is a clean end.
TEST_F(ServiceTest, ASigtermWhileWaitingEndsCleanly) {
    NotifySocket socket(dir.File(QStringLiteral("notify")));
    ASSERT_TRUE(socket.IsOpen());
    const QString device = dir.File(QStringLiteral("ttyUSB0"));
    HeadlessRecorder recorder(Folder("never"));
    recorder.Set("Devices", "COM1", device);
    recorder.Start({QStringLiteral("NOTIFY_SOCKET=") + socket.Path()});
    ASSERT_TRUE(WaitUntil([&] { return !Last(socket, QStringLiteral("READY=1")).isEmpty(); }))
        << recorder.ErrorText().toStdString();

    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.ErrorText().toStdString();
    EXPECT_EQ(socket.Count(QStringLiteral("STOPPING=1")), 1);
    EXPECT_EQ(ReadFile(recorder.Log()), QByteArray());
}

} // namespace
} // namespace ostrel::test
