/*
 * Runs the built program as a child process that records from a pseudo terminal, ends it with
 * SIGTERM or SIGHUP, and also runs copies of two users side by side. A test writes the settings,
 * starts the copy, then waits for what the child says or writes before the next step. Standard
 * error gathers in one buffer per copy, which the tests search and the destructor checks for
 * unexpected Qt warnings. Settings have to be written before the start, because the start hands to
 * nobody only what is in the folder by then.
 */
#include "ini/ini_file.h"
#include "support/child_signals.h"
#include "support/pseudo_terminal.h"
#include "support/qt_warnings.h"
#include "support/reference_run.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace ostrel::test {
namespace {

// chown is given this number, setpriv the names nobody and nogroup; the child owns its folder
// where both mean the same ids.
constexpr uid_t NobodyId = 65534;

// Kept without a line end: the tests add CR LF both to what they send and to what they expect.
const QString Line1 = QStringLiteral("12.03.04 09:15 201 01 84951234567 00:03:12");
const QString Line2 = QStringLiteral("12.03.04 09:17 202 02 84957654321 00:00:41");

// One copy of the real program in a folder of its own with its binary, its settings file and
// its own runtime folder; as root, or through setpriv as "nobody" (who then owns the folder).
class Copy {
public:
    // A folder serves one copy only, since QFile::copy does not overwrite a binary already there.
    // The checks are EXPECT because the ASSERT macros return, which a constructor does not allow.
    Copy(const QString& folder, bool asNobody) : FFolder(folder), FAsNobody(asNobody) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QFile::copy(QStringLiteral(OSTREL_BINARY), Binary()));
        // Qt wants XDG_RUNTIME_DIR to belong to the running user with mode 0700 and warns
        // otherwise; for nobody, Start changes the owner and the mode stays.
        EXPECT_TRUE(
            QDir().mkdir(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // A failed ASSERT leaves the test with the child still running, so it is killed here. Waiting
    // for its end comes before the last read, so that the check sees all it said.
    ~Copy() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
        FErrors += FProcess.readAllStandardError();
        EXPECT_EQ(UnexpectedQtWarnings(FErrors), QStringList()) << FErrors.toStdString();
    }

    QString Binary() const { return FFolder + QStringLiteral("/ostrel"); }
    QString Runtime() const { return FFolder + QStringLiteral("/run"); }
    QString Settings() const { return FFolder + QStringLiteral("/ostrel.ini"); }
    QString DebugFile() const { return FFolder + QStringLiteral("/debug.txt"); }
    // The name follows the local date at the moment of the call: on 12 March 2004, ".log" gives
    // LogFiles/ATS_20040312.log.
    QString Today(const char* extension) const {
        return FFolder + QStringLiteral("/LogFiles/ATS_") +
               QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
               QString::fromLatin1(extension);
    }
    void Set(const char* section, const char* key, const QString& value) const {
        TIniFile(Settings())
            .WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }

    // An ASSERT in here leaves only Start, not the test that called it, so tests follow it with a
    // check of their own such as PortReady or Says.
    void Start(const QStringList& arguments = {}) {
        if (FAsNobody) {
            // Goes through subfolders and hidden entries too, so that the settings and the runtime
            // folder change hands with the binary. Root can still read them afterwards.
            QDirIterator entries(FFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                 QDirIterator::Subdirectories);
            ASSERT_EQ(::chown(QFile::encodeName(FFolder).constData(), NobodyId, NobodyId), 0);
            while (entries.hasNext())
                ASSERT_EQ(
                    ::chown(QFile::encodeName(entries.next()).constData(), NobodyId, NobodyId), 0);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The runtime folder and HOME lie in the copy's own folder, so two copies do not meet
        // there.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        environment.insert(QStringLiteral("HOME"), FFolder);
        environment.insert(QStringLiteral("OSTREL_DEBUG_FILE"), DebugFile());
        environment.insert(QStringLiteral("OSTREL_REPORT_STARTUP"), QStringLiteral("1"));
        FProcess.setProcessEnvironment(environment);
        FProcess.setWorkingDirectory(FFolder);
        // Has to come before start, while the child can still be set up. Ignored signals are
        // inherited through exec: under nohup a child would begin with SIGHUP ignored, and the
        // SIGHUP cases need it to arrive.
        WithDefaultSignals(FProcess);
        // setpriv replaces itself with the program, so the process id stays the same and signals
        // sent to FProcess reach the program itself. Without --clear-groups the child would keep
        // root's supplementary groups.
        if (FAsNobody)
            FProcess.start(QStringLiteral("setpriv"),
                           QStringList{QStringLiteral("--reuid=nobody"),
                                       QStringLiteral("--regid=nogroup"),
                                       QStringLiteral("--clear-groups"), Binary()} +
                               arguments);
        else
            FProcess.start(Binary(), arguments);
        ASSERT_TRUE(FProcess.waitForStarted());
    }

    // Whether the copy said `text` on standard error while it still runs.
    bool Says(const char* text, int timeoutMs = Patience()) {
        // Each try searches all that was said since the start, so a text cut in two by the reads
        // is found, and so is one said earlier. A copy that said it and then ended does not count.
        return WaitUntil(
            [&] {
                FErrors += FProcess.readAllStandardError();
                return FErrors.contains(text) && FProcess.state() == QProcess::Running;
            },
            timeoutMs);
    }
    bool PortReady() {
        // Looks in the debug file that Start names in the environment, not at standard error. It
        // does not look at the process, so a copy that died early shows up as a timeout.
        return WaitUntil([&] {
            return ReadFile(DebugFile()).contains("Waiting for data from comm connection.");
        });
    }
    // Sends `signal` and waits for a clean end.
    bool EndsOn(int signal) {
        QElapsedTimer elapsed;
        elapsed.start();
        // The measured time covers both the signal and the wait, and is stored even when the wait
        // fails.
        const bool ended = SignalAndWait(FProcess, signal);
        FEndMs = elapsed.elapsed();
        FErrors += FProcess.readAllStandardError();
        // A signal left to its default action would end the child as CrashExit, so true means that
        // the program handled it and left by itself.
        return ended && FProcess.exitStatus() == QProcess::NormalExit;
    }
    // Waits for the copy to end by itself; true for a normal end.
    bool Finished(int timeoutMs = Patience()) {
        // QProcess returns false when waiting for a process that it already saw end, so ask this
        // once per start.
        const bool ended = FProcess.waitForFinished(timeoutMs);
        FErrors += FProcess.readAllStandardError();
        return ended && FProcess.exitStatus() == QProcess::NormalExit;
    }
    // Has a meaning only after EndsOn or Finished returned true.
    int ExitCode() const { return FProcess.exitCode(); }
    // How long the last EndsOn took.
    qint64 EndMs() const { return FEndMs; }
    QByteArray Errors() const { return FErrors; }

private:
    QString FFolder;
    bool FAsNobody;
    QProcess FProcess;
    // Raw bytes: the Russian texts in the tests are matched as UTF-8.
    QByteArray FErrors;
    qint64 FEndMs = 0;
};

enum class Mode { Window, Headless };

// A window copy gets no arguments and `settings` is ignored, so only headless copies can be
// pointed at another copy's file.
QStringList Arguments(Mode mode, const QString& settings = {}) {
    if (mode == Mode::Window)
        return {};
    return {QStringLiteral("--headless"), QStringLiteral("--config"), settings};
}

struct SignalCase {
    Mode mode;
    int signal;
};

class SignalsTest : public ::testing::TestWithParam<SignalCase> {
protected:
    // Outlives the Copy made in the test body, so the child has ended before the folder goes.
    TempDir dir;
};

TEST_P(SignalsTest, EndTheProgramCleanlyWithEverythingWritten) {
    const SignalCase test = GetParam();
    PseudoTerminal terminal;
    Copy copy(dir.File(QStringLiteral("copy")), false);
    copy.Set("Devices", "COM1", terminal.SlavePath());
    copy.Set("Common", "cbxStartLog_Checked", QStringLiteral("1"));
    copy.Start(Arguments(test.mode, copy.Settings()));
    ASSERT_TRUE(copy.PortReady()) << ReadFile(copy.DebugFile()).data();

    const QByteArray expected = (Line1 + "\r\n" + Line2 + "\r\n").toLatin1();
    terminal.Write((Line1 + "\r\n").toLatin1());
    // The second line is sent only after the first began to reach the log, so the program has to
    // append to a log it already writes.
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(copy.Today(".log")).isEmpty(); }));
    terminal.Write((Line2 + "\r\n").toLatin1());
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(copy.Today(".log")) == expected; }));

    ASSERT_TRUE(copy.EndsOn(test.signal)) << copy.Errors().data();
    EXPECT_EQ(copy.ExitCode(), 0) << copy.Errors().data();
    // Compared only after the end, when the close must have left both lines in the day's copy as
    // well.
    EXPECT_EQ(ReadFile(copy.Today(".txt")), expected);
    // The write to the terminal is expected to succeed with nobody listening; it is SlaveOpen that
    // shows the port was let go.
    EXPECT_TRUE(terminal.Write("after the end") && !terminal.SlaveOpen()) << "port closed";
}

INSTANTIATE_TEST_SUITE_P(
    , SignalsTest,
    ::testing::Values(SignalCase{Mode::Window, SIGTERM}, SignalCase{Mode::Window, SIGHUP},
                      SignalCase{Mode::Headless, SIGTERM}, SignalCase{Mode::Headless, SIGHUP}),
    [](const auto& info) {
        // Gives names such as WindowSigterm and HeadlessSighup; gtest needs them unique and
        // without spaces or punctuation.
        return std::string(info.param.mode == Mode::Window ? "Window" : "Headless") +
               (info.param.signal == SIGTERM ? "Sigterm" : "Sighup");
    });

TEST(Signals, ASigtermWhoseCloseCannotWriteTheCopyStillEndsAtOnce) {
    TempDir dir;
    PseudoTerminal terminal;
    Copy copy(dir.File(QStringLiteral("copy")), false);
    copy.Set("Devices", "COM1", terminal.SlavePath());
    copy.Set("Common", "cbxStartLog_Checked", QStringLiteral("1"));
    // The day's copy cannot be written where a folder has its name.
    ASSERT_TRUE(QDir().mkpath(copy.Today(".txt")));
    copy.Start();
    ASSERT_TRUE(copy.PortReady());
    terminal.Write((Line1 + "\r\n").toLatin1());
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(copy.Today(".log")).isEmpty(); }));

    ASSERT_TRUE(copy.EndsOn(SIGTERM)) << copy.Errors().data();
    EXPECT_EQ(copy.ExitCode(), 0);
    // At once: held against a plain run of the same binary, which a busy machine slows alike;
    // a close that waited on a box or on retries of the copy would take many times as long.
    const qint64 plainMs = PlainRunMs(copy.Binary(), QProcessEnvironment::systemEnvironment());
    // A plain run of 200 ms allows 3000 ms; the fixed second keeps the limit from getting too
    // tight when the plain run is very short.
    EXPECT_LT(copy.EndMs(), 10 * plainMs + 1000) << "a plain run took " << plainMs << " ms";
    EXPECT_TRUE(copy.Errors().contains(".txt"))
        << "the failed copy is reported: " << copy.Errors().data();
    // The failed copy must cost nothing in the log itself.
    EXPECT_EQ(ReadFile(copy.Today(".log")), (Line1 + "\r\n").toLatin1());
    EXPECT_TRUE(terminal.Write("after the end") && !terminal.SlaveOpen()) << "port closed";
}

// Another user runs a copy first, with the same settings file for headless copies; this
// user's copy must still come up.
class OtherUserTest : public ::testing::TestWithParam<Mode> {
protected:
    // A skip in SetUp also keeps the test body from running, so no chown is tried without root.
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to start a copy as another user";
        // "nobody" must reach its own folder below ours.
        QFile::setPermissions(dir.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ExeGroup | QFile::ExeOther);
    }
    TempDir dir;
};

TEST_P(OtherUserTest, DoesNotKeepThisUsersCopyFromStarting) {
    const Mode mode = GetParam();
    Copy theirs(dir.File(QStringLiteral("nobody")), true);
    Copy ours(dir.File(QStringLiteral("root")), false);
    PseudoTerminal terminal;
    const char* started = mode == Mode::Window ? "window shown" : "Процесс запущен";

    // Their copy records the demo; the shared file names the terminal for the port.
    theirs.Set("Devices", "COM1", terminal.SlavePath());
    QStringList theirArguments = Arguments(mode, theirs.Settings());
    if (mode == Mode::Headless)
        theirArguments << QStringLiteral("--demo");
    theirs.Start(theirArguments);
    ASSERT_TRUE(theirs.Says(started)) << theirs.Errors().data();

    // Headless, ours gets the settings file in their folder, which root can read although its mode
    // admits only the owner. With a window it runs on its own folder.
    ours.Start(Arguments(mode, theirs.Settings()));
    if (mode == Mode::Headless) {
        // Past their guard, ours meets the day's log of the shared settings, which is theirs:
        // refused as any file of another user, and left to them.
        EXPECT_TRUE(ours.Finished()) << ours.Errors().data();
        EXPECT_EQ(ours.ExitCode(), 1);
        for (const char* part : {"Не удаётся открыть log-файл", "«nobody»"})
            EXPECT_TRUE(ours.Errors().contains(part)) << part << "\n" << ours.Errors().data();
        // The text was already found above, so what this adds is that their process still runs
        // after ours was refused.
        EXPECT_TRUE(theirs.Says(started)) << "theirs goes on: " << theirs.Errors().data();
    } else {
        EXPECT_TRUE(ours.Says(started)) << ours.Errors().data();
        EXPECT_TRUE(ours.EndsOn(SIGTERM)) << ours.Errors().data();
        EXPECT_EQ(ours.ExitCode(), 0);
    }
    // Ended last, so that their copy was there during the whole run of ours.
    EXPECT_TRUE(theirs.EndsOn(SIGTERM)) << theirs.Errors().data();
}

INSTANTIATE_TEST_SUITE_P(, OtherUserTest, ::testing::Values(Mode::Window, Mode::Headless),
                         [](const auto& info) {
                             // Tests are named by mode alone, Window or Headless.
                             return std::string(info.param == Mode::Window ? "Window" : "Headless");
                         });

} // namespace
} // namespace ostrel::test
