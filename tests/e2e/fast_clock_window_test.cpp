#include "ini/ini_file.h"
#include "support/child_signals.h"
#include "support/headless_run.h"
#include "support/private_bus.h"
#include "support/process_ends.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/code_page.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace ostrel::test {
namespace {

// The real window program (offscreen) on a pseudo-terminal, with the silent-line alarm after a
// minute and the clock thirty times as fast, so that the alarm, its desktop notification and
// its command come two seconds after the start.
class FastClockWindowTest : public ::testing::Test {
protected:
    FastClockWindowTest() {
        const QString binary = dir.File(QStringLiteral("ostrel"));
        EXPECT_TRUE(QFile::copy(ProgramBinary(), binary));
        EXPECT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        program.setProgram(binary);
        program.setWorkingDirectory(dir.Path());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // The address sanitizer wants to be loaded first; the fake clock comes first here.
        environment.insert(QStringLiteral("LD_PRELOAD"), FakeClockLibrary());
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("verify_asan_link_order=0"));
        environment.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2026-12-22 10:15:00 x30"));
        Set("Devices", "COM1", terminal.SlavePath());
        Set("Common", "cbxStartLog_Checked", QStringLiteral("1"));
        Set("Signals", "edtSilenceMinutes_Text", QStringLiteral("1"));
        Set("Signals", "cbxLogEvents_Checked", QStringLiteral("1"));
    }
    ~FastClockWindowTest() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
    void SetUp() override {
        if (!QFile::exists(FakeClockLibrary()))
            GTEST_SKIP() << "libfaketime is not installed";
        ASSERT_TRUE(terminal.IsOpen());
    }

    void Set(const char* section, const char* key, const QString& value) {
        TIniFile(dir.File(QStringLiteral("ostrel.ini")))
            .WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    QByteArray Log() const {
        return ReadFile(dir.File(QStringLiteral("LogFiles/ATS_20261222.log")));
    }
    QString Text() const { return DecodeCp1251(Log()); }
    void Start() {
        program.setProcessEnvironment(environment);
        program.start();
        ASSERT_TRUE(program.waitForStarted());
    }
    bool Terminate() {
        return SignalAndWait(program, SIGTERM) && program.exitStatus() == QProcess::NormalExit;
    }

    TempDir dir;
    QString runtime = dir.File(QStringLiteral("run"));
    PseudoTerminal terminal;
    QProcessEnvironment environment;
    QProcess program;
};

TEST_F(FastClockWindowTest, AStoppedBusHoldsNeitherRecordingNorTheEnd) {
    const PrivateBus bus;
    if (!bus.Problem().isEmpty())
        GTEST_SKIP() << bus.Problem().toStdString();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    bus.Pause(true);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(terminal.Write("first\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return Log().contains("first\r\n"); }))
        << program.readAllStandardError().toStdString();
    // The alarm's event line is written, and the notification asked for, a minute later.
    ASSERT_TRUE(WaitUntil([&] { return Text().contains(QStringLiteral("нет данных")); }))
        << Text().toStdString();

    ASSERT_TRUE(terminal.Write("after the alarm\r\n"));
    EXPECT_TRUE(WaitUntil([&] { return Log().contains("after the alarm\r\n"); }))
        << Text().toStdString();
    EXPECT_TRUE(Terminate()) << "while the bus is still stopped";
    EXPECT_TRUE(Text().endsWith(QStringLiteral("запись остановлена ---\r\n")))
        << Text().toStdString();
}

// With no address and no bus in the runtime folder, nothing is started to make one.
TEST_F(FastClockWindowTest, WithoutABusNoneIsStarted) {
    if (!AdoptOrphans())
        GTEST_SKIP() << "cannot become the reaper of what the program leaves";
    // Where libdbus would start a bus of its own for the X display.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Text().contains(QStringLiteral("нет данных")); }))
        << Text().toStdString();
    ASSERT_TRUE(
        WaitUntil([&] { return program.readAllStandardError().contains("нет сеансовой шины"); }));
    ASSERT_TRUE(Terminate());

    // Whatever the program started and left is ours now.
    QStringList left;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray status = ReadFile(QStringLiteral("/proc/%1/status").arg(entry));
        if (status.contains(QStringLiteral("\nPPid:\t%1\n").arg(::getpid()).toUtf8()) &&
            (status.startsWith("Name:\tdbus-daemon") || status.startsWith("Name:\tdbus-launch")))
            left << entry;
    }
    EXPECT_EQ(left, QStringList());
}

// The alarm's command, as a hung `curl` under a script: it ignores the request to end, and so
// do the children it waits on. Closing the window ends all of them.
TEST_F(FastClockWindowTest, NothingTheAlarmCommandStartedOutlivesTheWindow) {
    if (!AdoptOrphans())
        GTEST_SKIP() << "cannot become the reaper of what the program leaves";
    Set("Signals", "edtAlarmCommand_Text", StubbornCommand(dir));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(dir.File(QStringLiteral("group"))).isEmpty(); }))
        << program.readAllStandardError().toStdString();
    ASSERT_TRUE(Terminate());

    const StubbornRuns runs = StubbornRunsIn(dir);
    ASSERT_EQ(runs.Children.size(), 2 * runs.Groups.size());
    EXPECT_TRUE(AllEnded(runs));
}

} // namespace
} // namespace ostrel::test
