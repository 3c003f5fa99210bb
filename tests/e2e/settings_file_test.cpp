// The settings file as the real program meets it at the start: one it cannot read is refused
// with its name and the reason, a value it cannot take is said once and the recording goes on.

#include "support/child_signals.h"
#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/qt_warnings.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

constexpr uid_t NobodyId = 65534;

QString Setpriv() {
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}

// Root reads a file of mode 000: only another user shows the file as unreadable.
bool CanRunAsNobody() {
    return ::geteuid() == 0 && !Setpriv().isEmpty();
}

// A copy of the program in a folder of its own with its runtime folder, run headless or with
// its window on the offscreen platform; as root or, through setpriv, as nobody (who then owns
// the folder).
class ProgramCopy {
public:
    ProgramCopy(QString folder, bool asNobody) : FFolder(std::move(folder)), FAsNobody(asNobody) {
        QDir().mkpath(FFolder);
        EXPECT_TRUE(QFile::copy(ProgramBinary(), Binary()));
        EXPECT_TRUE(
            QDir().mkdir(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ~ProgramCopy() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
        Read();
        EXPECT_EQ(UnexpectedQtWarnings(FErrors), QStringList()) << FErrors.toStdString();
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    QString Binary() const { return FFolder + QStringLiteral("/ostrel"); }
    QString Runtime() const { return FFolder + QStringLiteral("/run"); }
    QString Settings() const { return FFolder + QStringLiteral("/ostrel.ini"); }

    void Start(const QStringList& arguments) {
        if (FAsNobody) {
            for (const QString& path : {FFolder, Binary(), Runtime()})
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), NobodyId, NobodyId), 0);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        environment.insert(QStringLiteral("HOME"), FFolder);
        environment.insert(QStringLiteral("OSTREL_REPORT_STARTUP"), QStringLiteral("1"));
        for (const char* manager : {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"})
            environment.remove(QString::fromLatin1(manager));
        FProcess.setProcessEnvironment(environment);
        FProcess.setWorkingDirectory(FFolder);
        if (FAsNobody)
            FProcess.start(Setpriv(), QStringList{QStringLiteral("--reuid=65534"),
                                                  QStringLiteral("--regid=65534"),
                                                  QStringLiteral("--clear-groups"), Binary()} +
                                          arguments);
        else
            FProcess.start(Binary(), arguments);
        ASSERT_TRUE(FProcess.waitForStarted());
    }

    // Whether the copy has said `text` on standard error while it still runs.
    bool Says(const QString& text) {
        return WaitUntil([&] {
            Read();
            return ErrorText().contains(text) && FProcess.state() == QProcess::Running;
        });
    }
    // Whether it ended by itself, normally.
    bool Ends() {
        const bool ended = FProcess.waitForFinished(Patience());
        Read();
        return ended && FProcess.exitStatus() == QProcess::NormalExit;
    }
    bool EndsOn(int signal) {
        const bool ended = SignalAndWait(FProcess, signal);
        Read();
        return ended && FProcess.exitStatus() == QProcess::NormalExit;
    }
    int ExitCode() const { return FProcess.exitCode(); }
    QString ErrorText() const { return QString::fromUtf8(FErrors); }

private:
    void Read() { FErrors += FProcess.readAllStandardError(); }

    QString FFolder;
    bool FAsNobody;
    QProcess FProcess;
    QByteArray FErrors;
};

QString ReadRefusal(const QString& file) {
    return QStringLiteral("Не удаётся прочитать файл настроек ") + file;
}

// What stands at the settings file's name, made by the test.
struct Refused {
    const char* What;
    bool AsNobody;
    std::function<void(const QString& file)> Make;
    const char* Reason;
};

const Refused RefusedFiles[] = {
    {"missing", false, [](const QString&) {}, "No such file or directory"},
    {"pipe", false,
     [](const QString& file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); },
     "Not a regular file"},
    {"folder", false, [](const QString& file) { ASSERT_TRUE(QDir().mkdir(file)); },
     "Is a directory"},
    {"unreadable", true,
     [](const QString& file) {
         WriteFile(file, "[Port]\ncmbPortSpeed_ItemIndex=14\n");
         ASSERT_EQ(::chown(QFile::encodeName(file).constData(), NobodyId, NobodyId), 0);
         ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
     },
     "Permission denied"},
};

class SettingsFileTest : public HeadlessRunTest {
protected:
    SettingsFileTest() {
        // Nobody passes through the scratch folder to a copy's own.
        QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ExeGroup | QFile::ExeOther);
    }
};

// Status 1 at once, without a signal: a pipe at the name must not hang the start.
TEST_F(SettingsFileTest, HeadlessStopsOnASettingsFileItCannotReadAndNamesItAndTheReason) {
    for (const Refused& refused : RefusedFiles) {
        SCOPED_TRACE(refused.What);
        if (refused.AsNobody && !CanRunAsNobody()) {
            std::printf("[ SKIPPED  ] %s: needs root and setpriv (util-linux) to run as nobody\n",
                        refused.What);
            continue;
        }
        ProgramCopy copy(Folder(refused.What), refused.AsNobody);
        refused.Make(copy.Settings());
        // The demo device, so that no start ever reaches for a real port.
        copy.Start({QStringLiteral("--headless"), QStringLiteral("--demo"),
                    QStringLiteral("--config"), copy.Settings()});
        ASSERT_TRUE(copy.Ends()) << copy.ErrorText().toStdString();
        EXPECT_EQ(copy.ExitCode(), 1);
        const QString errors = copy.ErrorText();
        EXPECT_TRUE(errors.contains(ReadRefusal(copy.Settings()) + u'\n' +
                                    QString::fromLatin1(refused.Reason)))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("Процесс запущен"))) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy.Settings()).path() + "/LogFiles"));
    }
}

// A missing file is a first run, as it always was; one that is there and cannot be read is
// said in a box, and the window never comes up on guessed settings.
TEST_F(SettingsFileTest, TheWindowRefusesASettingsFileItCannotRead) {
    for (const Refused& refused : RefusedFiles) {
        if (QByteArray(refused.What) == "missing")
            continue;
        SCOPED_TRACE(refused.What);
        if (refused.AsNobody && !CanRunAsNobody()) {
            std::printf("[ SKIPPED  ] %s: needs root and setpriv (util-linux) to run as nobody\n",
                        refused.What);
            continue;
        }
        ProgramCopy copy(Folder(refused.What), refused.AsNobody);
        refused.Make(copy.Settings());
        struct stat before {};
        ::stat(QFile::encodeName(copy.Settings()).constData(), &before);
        copy.Start({QStringLiteral("--config"), copy.Settings()});
        EXPECT_TRUE(
            copy.Says(ReadRefusal(copy.Settings()) + u'\n' + QString::fromLatin1(refused.Reason)))
            << copy.ErrorText().toStdString();
        // The box waits for its answer; a signal ends it and the program.
        ASSERT_TRUE(copy.EndsOn(SIGTERM)) << copy.ErrorText().toStdString();
        EXPECT_EQ(copy.ExitCode(), 1);
        EXPECT_FALSE(copy.ErrorText().contains(QStringLiteral("window shown")))
            << copy.ErrorText().toStdString();
        struct stat after {};
        ::stat(QFile::encodeName(copy.Settings()).constData(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// A speed written where its index belongs is taken as the default speed, and said so once;
// -1 (no choice) and a hexadecimal number are values like any other.
TEST_F(SettingsFileTest, HeadlessSaysABadValueOnceAndRecordsThroughALinkedFile) {
    PseudoTerminal terminal;
    const QString folder = Folder("linked");
    // Administrators link /etc files: the link is read, and stays a link.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/etc")));
    WriteFile(folder + QStringLiteral("/etc/ostrel.ini"), {});
    ASSERT_EQ(::symlink("etc/ostrel.ini", QFile::encodeName(folder + "/ostrel.ini").constData()),
              0);
    HeadlessRecorder recorder(folder);
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    recorder.Set("Port", "cmbPortSpeed_ItemIndex", QStringLiteral("115200"));
    recorder.Set("Port", "cmbStopBits_ItemIndex", QStringLiteral("-1"));
    recorder.Set("Port", "cmbDataBits_ItemIndex", QStringLiteral("0x4"));
    recorder.Set("Log", "cbxDoubleLog_Checked", QStringLiteral("yes"));
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
    ASSERT_TRUE(terminal.Write("12.03.04 09:15 201 01 84951234567 00:03:12\r\n"));
    EXPECT_TRUE(WaitUntil([&] {
        return ReadFile(recorder.Log()) == "12.03.04 09:15 201 01 84951234567 00:03:12\r\n";
    }));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);

    const QString errors = recorder.ErrorText();
    const QString speed = QStringLiteral("[Port] cmbPortSpeed_ItemIndex=115200");
    EXPECT_EQ(errors.count(speed), 1) << errors.toStdString();
    const QString speedLine =
        errors.mid(errors.lastIndexOf(u'\n', errors.indexOf(speed)) + 1).section(u'\n', 0, 0);
    EXPECT_TRUE(speedLine.contains(recorder.Settings())) << speedLine.toStdString();
    EXPECT_TRUE(speedLine.contains(QStringLiteral("6 (9600)"))) << speedLine.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("[Log] cbxDoubleLog_Checked=yes")), 1)
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("cmbStopBits"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("cmbDataBits"))) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(recorder.Settings()).isSymLink());
}

TEST_F(SettingsFileTest, TheWindowSaysABadValueOnce) {
    ProgramCopy copy(Folder("window"), false);
    WriteFile(copy.Settings(), "[Port]\r\ncmbDataBits_ItemIndex=8\r\n");
    copy.Start({});
    ASSERT_TRUE(copy.Says(QStringLiteral("window shown"))) << copy.ErrorText().toStdString();
    ASSERT_TRUE(copy.EndsOn(SIGTERM)) << copy.ErrorText().toStdString();
    EXPECT_EQ(copy.ExitCode(), 0);
    const QString errors = copy.ErrorText();
    EXPECT_EQ(errors.count(QStringLiteral("[Port] cmbDataBits_ItemIndex=8")), 1)
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("4 (8 бит)"))) << errors.toStdString();
    // Said, not mended behind the user's back: the value stays for the user to correct.
    EXPECT_TRUE(ReadFile(copy.Settings()).contains("cmbDataBits_ItemIndex=8\r\n"));
}

} // namespace
} // namespace ostrel::test
