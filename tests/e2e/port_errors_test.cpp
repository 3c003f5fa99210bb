// A port that will not open, as the user of the real program reads it: which device, why,
// and what to do.

#include "support/child_signals.h"
#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// The user id of nobody on Debian, the same user that setpriv switches to by name below. It also
// serves as the id of nogroup.
constexpr uid_t NobodyId = 65534;

using PortErrorsTest = HeadlessRunTest;

// The part before the first line break, or the whole text if there is none.
QString FirstLine(const QByteArray& errors) {
    return QString::fromUtf8(errors).section(u'\n', 0, 0);
}

// A copy of the program that runs as nobody, with a terminal only the group dialout may open
// as its COM1.
class NobodyTest : public HeadlessRunTest {
protected:
    void SetUp() override {
        setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        const group* dialout = ::getgrnam("dialout");
        if (::geteuid() != 0 || setpriv.isEmpty() || !dialout)
            GTEST_SKIP() << "needs root, setpriv and a group dialout to run the program as nobody";
        const QByteArray slave = QFile::encodeName(terminal.SlavePath());
        ASSERT_EQ(::chown(slave.constData(), 0, dialout->gr_gid), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(slave.constData(), 0660), 0) << std::strerror(errno);

        // Nobody's own copy of the program, settings, log folder and runtime folder.
        const QString folder = Folder("nobody");
        binary = folder + QStringLiteral("/ostrel");
        ASSERT_TRUE(QFile::copy(ProgramBinary(), binary));
        const QString runtime = folder + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        settings = std::make_unique<HeadlessRecorder>(folder);
        settings->Set("Devices", "COM1", terminal.SlavePath());
        for (const QString& path : {dir.Path(), folder, runtime, binary, settings->Settings()})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), NobodyId, NobodyId), 0)
                << path.toStdString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void StartAsNobody(const QStringList& arguments) {
        program.start(setpriv, QStringList{QStringLiteral("--reuid=nobody"),
                                           QStringLiteral("--regid=nogroup"),
                                           QStringLiteral("--clear-groups"), binary} +
                                   arguments +
                                   QStringList{QStringLiteral("--config"), settings->Settings()});
    }

    QString setpriv;
    PseudoTerminal terminal;
    QString binary;
    std::unique_ptr<HeadlessRecorder> settings;
    QProcess program;
};

// The group that owns serial devices on Debian: the text must name it and the command.
// Waiting would not mend it: the start fails at once.
TEST_F(NobodyTest, ADeviceTheUserMayNotOpenNamesTheGroupAndTheCommand) {
    StartAsNobody({QStringLiteral("--headless")});
    ASSERT_TRUE(program.waitForFinished(Patience()));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_EQ(FirstLine(errors), QStringLiteral("Ostrel: Error opening com port"))
        << errors.toStdString();
    for (const char* part : {"«dialout»", "sudo usermod -aG dialout nobody", "Permission denied"})
        EXPECT_TRUE(errors.contains(part)) << part << "\n" << errors.toStdString();
    EXPECT_FALSE(errors.contains("Процесс запущен"));
    EXPECT_FALSE(errors.contains("Ожидание устройства"));
}

// The window started at login says it at once too, and is not left waiting.
TEST_F(NobodyTest, AtLaunchTheWindowSaysAtOnceThatTheDeviceMayNotBeOpened) {
    settings->Set("Common", "cbxStartLog_Checked", QStringLiteral("1"));
    StartAsNobody({});
    QByteArray errors;
    ASSERT_TRUE(WaitUntil([&] {
        errors += program.readAllStandardError();
        return errors.contains("Permission denied");
    })) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Ostrel: Error opening com port")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("sudo usermod -aG dialout nobody")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Ожидание устройства")) << errors.toStdString();
    ASSERT_TRUE(SignalAndWait(program, SIGTERM));
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
}

// Another program may let the device go: a copy started without a click waits for it.
TEST_F(PortErrorsTest, ADeviceAnotherCopyRecordsFromIsWaitedForUntilItIsFree) {
    PseudoTerminal terminal;
    HeadlessRecorder first(Folder("first"));
    first.Set("Devices", "COM1", terminal.SlavePath());
    first.Start();
    ASSERT_TRUE(first.Reported("Процесс запущен")) << first.Errors().toStdString();

    HeadlessRecorder second(Folder("second"));
    second.Set("Devices", "COM1", terminal.SlavePath());
    second.Start();
    ASSERT_TRUE(second.Reported(QStringLiteral("Ожидание устройства %1: занято другой программой")
                                    .arg(terminal.SlavePath())
                                    .toUtf8()))
        << second.Errors().toStdString();
    EXPECT_TRUE(second.Running());
    ASSERT_TRUE(terminal.Write("first's\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(first.Log()) == "first's\r\n"; }));

    EXPECT_TRUE(first.Terminate());
    EXPECT_EQ(first.ExitCode(), 0);
    ASSERT_TRUE(second.Reported("Процесс запущен")) << second.Errors().toStdString();
    ASSERT_TRUE(terminal.Write("second's\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(second.Log()) == "second's\r\n"; }));
    EXPECT_TRUE(second.Terminate());
    EXPECT_EQ(second.ExitCode(), 0) << second.Errors().toStdString();
    EXPECT_EQ(ReadFile(first.Log()), "first's\r\n");
}

} // namespace
} // namespace ostrel::test
