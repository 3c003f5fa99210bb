// The program as a package installs it: built for an install prefix below the build tree and
// run from that prefix's bin folder, which the test's user (root, as the tests run) may write.

#include "support/child_signals.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace ostrel::test {
namespace {

// Keeps the program away from the real user's files: the home and runtime folders it is given lie
// in a temporary folder, and one QProcess with that environment serves all starts of a test. A
// test must let one start finish before the next, as HelpSettingsFile does.
class InstalledLayoutTest : public ::testing::Test {
protected:
    InstalledLayoutTest() {
        // Qt expects a runtime folder that only its owner can enter and warns about others. With
        // QT_FATAL_WARNINGS set below, a warning would end the program.
        EXPECT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // Without these two variables the folders fall back to .config and .local/share below
        // HOME, which is where the tests look.
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1"));
        environment.remove(QStringLiteral("NOTIFY_SOCKET"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(dir.Path());
    }
    // A failed ASSERT leaves a test at once with the program still running. It is ended here,
    // while its temporary folder still exists.
    ~InstalledLayoutTest() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // Takes everything after the mark up to the end of the output, so the path has to be the last
    // thing the help prints. If the mark is missing, indexOf gives -1 and some other piece of the
    // text comes back, which fails the caller's comparison.
    QString HelpSettingsFile(const QString& binary) {
        program.start(binary, {QStringLiteral("--help")});
        EXPECT_TRUE(program.waitForFinished(Patience()));
        const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString mark = QStringLiteral("Файл настроек: ");
        return help.mid(help.indexOf(mark) + mark.size()).trimmed();
    }

    // Must stay ahead of home and runtime: members are initialised in the order of their
    // declaration, and both paths are built from it.
    TempDir dir;
    QString home = dir.File(QStringLiteral("home"));
    QString runtime = dir.File(QStringLiteral("run"));
    QString installed = QStringLiteral(OSTREL_INSTALLED_BINARY);
    QProcess program;
};

TEST_F(InstalledLayoutTest, UsesTheUsersFoldersAndWritesNothingBesideTheExecutable) {
    const QDir binFolder = QFileInfo(installed).absoluteDir();
    // Hidden and system entries count too, so a dot file or a leftover lock would be noticed. The
    // list is taken before the first start and after the last.
    const auto beside = [&binFolder] {
        return binFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot);
    };
    ASSERT_EQ(beside(), QStringList{QStringLiteral("ostrel")});
    const QString settings = home + QStringLiteral("/.config/ostrel/ostrel.ini");
    EXPECT_EQ(HelpSettingsFile(installed), settings);

    PseudoTerminal terminal;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    // The program has just named this path itself, so the device is set where it will look.
    WriteFile(settings, "[Devices]\nCOM1=" + terminal.SlavePath().toUtf8() + "\n");
    program.start(installed, {QStringLiteral("--headless")});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray errors;
    ASSERT_TRUE(WaitUntil([&] {
        // Reading empties the buffer, so the pieces are collected; the message may arrive split
        // between two polls.
        errors += program.readAllStandardError();
        return errors.contains("Процесс запущен");
    })) << errors.toStdString();
    const QByteArray line = "12.03.04 09:15 201 01 84951234567 00:03:12\r\n";
    ASSERT_TRUE(terminal.Write(line));
    const QString log = home + QStringLiteral("/.local/share/ostrel/LogFiles/ATS_") +
                        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral(".log");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log) == line; })) << log.toStdString();
    ASSERT_TRUE(SignalAndWait(program, SIGTERM));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    EXPECT_EQ(beside(), QStringList{QStringLiteral("ostrel")});
}

// The same build copied elsewhere is a portable copy again.
TEST_F(InstalledLayoutTest, ACopyOutsideTheInstalledFolderIsPortable) {
    const QString copy = dir.File(QStringLiteral("portable/ostrel"));
    // QFile::copy creates no folders, so the target's folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    ASSERT_TRUE(QFile::copy(installed, copy));
    EXPECT_EQ(HelpSettingsFile(copy), dir.File(QStringLiteral("portable/ostrel.ini")));
}

} // namespace
} // namespace ostrel::test
