#include "ini/ini_file.h"
#include "support/child_signals.h"
#include "support/pseudo_terminal.h"
#include "support/qt_warnings.h"
#include "support/reference_run.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// The real program, copied into a folder of its own with its settings file beside it.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        const QString binary = dir.File(QStringLiteral("ostrel"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(OSTREL_BINARY), binary));
        EXPECT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        program.setProgram(binary);
        program.setWorkingDirectory(dir.Path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("OSTREL_DEBUG_FILE"), debugFile);
        environment.insert(QStringLiteral("OSTREL_REPORT_STARTUP"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
    }

    ~ProgramTest() override {
        // After a failed assertion the process may still be running; it has to end before its
        // folder is removed.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void TearDown() override {
        // Fetches what is left before judging the whole output. The method runs even when an
        // assertion has ended the test early.
        ReadErrors();
        EXPECT_EQ(UnexpectedQtWarnings(allErrors), QStringList()) << allErrors.toStdString();
    }

    // What the program printed on standard error since the last call.
    QByteArray ReadErrors() {
        // Reading empties the buffer, so a test that needs these messages has to take them from
        // here; read directly from the process, they would be missing from the warning check.
        const QByteArray errors = program.readAllStandardError();
        allErrors += errors;
        return errors;
    }

    void Set(const char* section, const char* key, const QString& value) {
        TIniFile(settings).WriteString(QString::fromLatin1(section), QString::fromLatin1(key),
                                       value);
    }
    // Opens the file anew for each call, so it sees what the program saved at its exit. A missing
    // key gives an empty string.
    QString Get(const char* section, const char* key) {
        return TIniFile(settings).ReadString(QString::fromLatin1(section), QString::fromLatin1(key),
                                             QString());
    }
    QString TodaysFile(const char* extension) {
        return dir.File(QStringLiteral("LogFiles/ATS_") +
                        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                        QString::fromLatin1(extension));
    }

    // The running copy answers on its socket in the runtime folder once it is up.
    bool Listening() const {
        // The address starts out as zeros, which supplies the null at the end of the path that
        // memcpy leaves out.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(runtime + QStringLiteral("/ostrel.socket"));
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // Connecting succeeds only if a process is listening. A socket file that is not there or
        // that nobody serves gives false, so the method can be polled from the start on.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        return connected;
    }

    // The reader has set the port up and waits for data.
    bool PortReady() const {
        // Searches the whole file, so text from an earlier run would count as well; a test that
        // starts the program twice has to remove the file in between.
        return ReadFile(debugFile).contains("Waiting for data from comm connection.");
    }

    // The window is up and the loop runs. A signal that comes earlier, while the toolkit still
    // starts its threads, the thread sanitizer now and then never hands to the program.
    bool WindowShown() {
        return WaitUntil([&] {
            ReadErrors();
            return allErrors.contains("Ostrel: window shown");
        });
    }

    bool Terminate() {
        return SignalAndWait(program, SIGTERM) && program.exitStatus() == QProcess::NormalExit;
    }

    // Declared first because the paths below are made from it, and so removed after the process
    // object is gone.
    TempDir dir;
    QString settings = dir.File(QStringLiteral("ostrel.ini"));
    QString debugFile = dir.File(QStringLiteral("debug.txt"));
    QString runtime = dir.File(QStringLiteral("run"));
    QProcess program;
    QByteArray allErrors;
};

TEST_F(ProgramTest, RecordsFromTheStartAndClosesCleanlyOnSigterm) {
    PseudoTerminal terminal;
    Set("Devices", "COM1", terminal.SlavePath());
    Set("Common", "cbxStartLog_Checked", QStringLiteral("1"));
    program.start();
    ASSERT_TRUE(program.waitForStarted(Patience()));
    ASSERT_TRUE(WaitUntil([&] { return PortReady(); })) << ReadFile(debugFile).data();

    terminal.Write("12.03.04 09:15 201 01 84951234567 00:03:12\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(TodaysFile(".log")).isEmpty(); }));
    terminal.Write("12.03.04 09:17 202 02 84957654321 00:00:41\r\n");
    const QByteArray expected = "12.03.04 09:15 201 01 84951234567 00:03:12\r\n"
                                "12.03.04 09:17 202 02 84957654321 00:00:41\r\n";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(TodaysFile(".log")) == expected; }));

    ASSERT_TRUE(Terminate());
    EXPECT_EQ(program.exitCode(), 0) << ReadErrors().data();
    EXPECT_EQ(ReadFile(TodaysFile(".txt")), expected);
    EXPECT_FALSE(Get("Main", "frmMain_Left").isEmpty());
    EXPECT_FALSE(Get("Main", "frmMain_Top").isEmpty());
    EXPECT_TRUE(terminal.Write("after the end") && !terminal.SlaveOpen()) << "port closed";
}

TEST_F(ProgramTest, ASecondStartEndsAtOnce) {
    program.start();
    ASSERT_TRUE(program.waitForStarted(Patience()));
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }));
    ASSERT_TRUE(WindowShown()) << allErrors.data();

    // Held against plain runs of the same binary beside it, which a busy machine slows alike: a
    // second start that waited on the first copy's answer or on a window of its own would take
    // many times what printing the version takes.
    qint64 plainMs = 0;
    qint64 secondMs = 0;
    for (int round = 0; round < 3; ++round) {
        plainMs += PlainRunMs(program.program(), program.processEnvironment());
        QProcess second;
        second.setProgram(program.program());
        second.setProcessEnvironment(program.processEnvironment());
        QElapsedTimer elapsed;
        elapsed.start();
        second.start();
        ASSERT_TRUE(second.waitForFinished(Patience()));
        secondMs += elapsed.elapsed();
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(program.state(), QProcess::Running);
    }
    EXPECT_LT(secondMs, 10 * plainMs + 1000) << "plain runs took " << plainMs << " ms";
    ASSERT_TRUE(Terminate());
}

// A second start with settings of its own is told which copy holds the window, and the
// window, brought forward, says which start it turned away; neither waits on a box.
TEST_F(ProgramTest, ASecondStartWithOtherSettingsIsToldWhyAndTheWindowSaysSo) {
    program.start();
    ASSERT_TRUE(program.waitForStarted(Patience()));
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }));
    ASSERT_TRUE(WindowShown()) << allErrors.data();

    const QString other = dir.File(QStringLiteral("другой участок.ini"));
    QProcess second;
    second.setProgram(program.program());
    second.setArguments({QStringLiteral("--config"), other});
    second.setProcessEnvironment(program.processEnvironment());
    second.start();
    ASSERT_TRUE(second.waitForFinished(Patience()));
    EXPECT_EQ(second.exitCode(), 0);
    const QString told = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(told.contains(QStringLiteral("уже открыта в окне с файлом настроек ") + settings))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("--headless"))) << told.toStdString();
    EXPECT_FALSE(QFile::exists(other)) << "the second start wrote no settings";

    const QByteArray turnedAway =
        (QStringLiteral("Отклонён второй запуск: программа уже открыта в этом окне\n"
                        "Файл настроек того запуска: ") +
         other)
            .toUtf8();
    EXPECT_TRUE(WaitUntil([&] {
        ReadErrors();
        return allErrors.contains(turnedAway);
    })) << allErrors.data();
    EXPECT_EQ(program.state(), QProcess::Running);
    ASSERT_TRUE(Terminate());
    EXPECT_EQ(program.exitCode(), 0);
}

// The adapter is plugged in a few seconds after the program started at login: no box holds
// the window up, and recording begins when the device comes.
TEST_F(ProgramTest, ADeviceThatComesLateIsWaitedForAndThenRecorded) {
    ASSERT_TRUE(QDir().mkpath(dir.File(QStringLiteral("by-id"))));
    const QString device = dir.File(QStringLiteral("by-id/usb-FTDI_FT232R-if00-port0"));
    Set("Devices", "COM1", device);
    Set("Common", "cbxStartLog_Checked", QStringLiteral("1"));
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert(QStringLiteral("OSTREL_REPORT_STARTUP"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start();
    ASSERT_TRUE(program.waitForStarted(Patience()));
    const QByteArray waiting = (QStringLiteral("Ожидание устройства ") + device).toUtf8();
    QByteArray errors;
    ASSERT_TRUE(WaitUntil([&] {
        errors += ReadErrors();
        return errors.contains("window shown after") && errors.contains(waiting);
    })) << errors.data();
    EXPECT_FALSE(errors.contains("Error opening com port")) << errors.data();

    PseudoTerminal terminal;
    ASSERT_TRUE(QFile::link(terminal.SlavePath(), device));
    ASSERT_TRUE(WaitUntil([&] { return PortReady(); })) << ReadFile(debugFile).data();
    terminal.Write("came late\r\n");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(TodaysFile(".log")) == "came late\r\n"; }));
    ASSERT_TRUE(Terminate());
    EXPECT_EQ(program.exitCode(), 0);
    errors += ReadErrors();
    EXPECT_EQ(errors.count(waiting), 1) << "said once, not for every try: " << errors.data();
}

TEST_F(ProgramTest, AFirstRunWithoutSettingsOpensBottomRightAndCreatesNoLog) {
    program.start();
    ASSERT_TRUE(program.waitForStarted(Patience()));
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }));
    ASSERT_TRUE(WindowShown()) << allErrors.data();
    ASSERT_TRUE(Terminate());
    EXPECT_EQ(program.exitCode(), 0);
    // The offscreen screen is 800 x 800; once shown the window has a 2-pixel frame there,
    // which its place then makes room for (472 + 4 wide, 333 + 4 high, 28 free below).
    EXPECT_EQ(Get("Main", "frmMain_Left"), QStringLiteral("324"));
    EXPECT_EQ(Get("Main", "frmMain_Top"), QStringLiteral("435"));
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("LogFiles"))));
}

} // namespace
} // namespace ostrel::test
