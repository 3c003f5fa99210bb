// A port that will not open, as the user of the real program reads it: which device, why,
// and what to do.

#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

constexpr uid_t NobodyId = 65534;

using PortErrorsTest = HeadlessRunTest;

QString FirstLine(const QByteArray& errors) {
    return QString::fromUtf8(errors).section(u'\n', 0, 0);
}

// The group that owns serial devices on Debian: the text must name it and the command.
TEST_F(PortErrorsTest, ADeviceTheUserMayNotOpenNamesTheGroupAndTheCommand) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const group* dialout = ::getgrnam("dialout");
    if (::geteuid() != 0 || setpriv.isEmpty() || !dialout)
        GTEST_SKIP() << "needs root, setpriv and a group dialout to run the program as nobody";
    PseudoTerminal terminal;
    const QByteArray slave = QFile::encodeName(terminal.SlavePath());
    ASSERT_EQ(::chown(slave.constData(), 0, dialout->gr_gid), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(slave.constData(), 0660), 0) << std::strerror(errno);

    // Nobody's own copy of the program, settings, log folder and runtime folder.
    const QString folder = Folder("nobody");
    const QString binary = folder + QStringLiteral("/ostrel");
    ASSERT_TRUE(QFile::copy(ProgramBinary(), binary));
    const QString runtime = folder + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    HeadlessRecorder settings(folder);
    settings.Set("Devices", "COM1", terminal.SlavePath());
    for (const QString& path : {dir.Path(), folder, runtime, binary, settings.Settings()})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), NobodyId, NobodyId), 0)
            << path.toStdString();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    program.setProcessEnvironment(environment);
    program.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups"), binary, QStringLiteral("--headless"),
                            QStringLiteral("--config"), settings.Settings()});
    ASSERT_TRUE(program.waitForFinished(Patience()));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_EQ(FirstLine(errors), QStringLiteral("Ostrel: Error opening com port"))
        << errors.toStdString();
    for (const char* part : {"«dialout»", "sudo usermod -aG dialout nobody", "Permission denied"})
        EXPECT_TRUE(errors.contains(part)) << part << "\n" << errors.toStdString();
    EXPECT_FALSE(errors.contains("Процесс запущен"));
}

TEST_F(PortErrorsTest, ADeviceAnotherCopyRecordsFromNamesThatCopy) {
    PseudoTerminal terminal;
    HeadlessRecorder first(Folder("first"));
    first.Set("Devices", "COM1", terminal.SlavePath());
    first.Start();
    ASSERT_TRUE(first.Reported("Процесс запущен")) << first.Errors().toStdString();

    HeadlessRecorder second(Folder("second"));
    second.Set("Devices", "COM1", terminal.SlavePath());
    second.Start();
    ASSERT_TRUE(second.Finished());
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_EQ(FirstLine(second.Errors()), QStringLiteral("Ostrel: Error opening com port"))
        << second.Errors().toStdString();
    EXPECT_TRUE(second.ErrorText().contains(QStringLiteral("занято другой программой")))
        << second.Errors().toStdString();
    EXPECT_TRUE(
        second.ErrorText().contains(QStringLiteral("«ostrel» (pid %1)").arg(first.ProcessId())))
        << second.Errors().toStdString();
    EXPECT_TRUE(first.Terminate());
    EXPECT_EQ(first.ExitCode(), 0);
}

} // namespace
} // namespace ostrel::test
