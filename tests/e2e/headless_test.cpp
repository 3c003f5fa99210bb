#include "demo/call_record_generator.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

namespace ostrel::test {
namespace {

// The demo device tool, playing a file into its pseudo-terminal.
class DemoDevice {
public:
    DemoDevice(const QString& file, int pauseMs, int baud = 0) {
        FProcess.start(QStringLiteral(OSTREL_DEMO_DEVICE),
                       {QStringLiteral("--file"), file, QStringLiteral("--pause-ms"),
                        QString::number(pauseMs), QStringLiteral("--baud"), QString::number(baud)});
        FProcess.waitForStarted();
        WaitUntil([this] { return FProcess.canReadLine(); });
        FPath = QString::fromLocal8Bit(FProcess.readLine().trimmed());
    }
    ~DemoDevice() {
        FProcess.terminate();
        FProcess.waitForFinished();
    }
    QString Path() const { return FPath; }
    bool Done() {
        FOutput += FProcess.readAll();
        return FOutput.contains("done");
    }

private:
    QProcess FProcess;
    QString FPath;
    QByteArray FOutput;
};

QByteArray Calls(int count, std::uint32_t seed = 7) {
    CallRecordGenerator generator(seed, QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    QByteArray calls;
    for (int i = 0; i < count; ++i)
        calls += generator.NextCall();
    return calls;
}

QByteArray WithoutLineEnds(QByteArray bytes) {
    bytes.replace("\r", "").replace("\n", "");
    return bytes;
}

// One headless copy of the program on a settings file of its own in a folder of its own.
class Recorder {
public:
    explicit Recorder(const QString& folder) : FFolder(folder) {}

    void Set(const char* section, const char* key, const QString& value) {
        TIniFile(Settings())
            .WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    QString Settings() const { return FFolder + QStringLiteral("/ostrel.ini"); }
    QString Log(const QDate& day = QDate::currentDate(), const char* extension = ".log") const {
        return FFolder + QStringLiteral("/LogFiles/ATS_") +
               day.toString(QStringLiteral("yyyyMMdd")) + QString::fromLatin1(extension);
    }

    // `environment`: variables added for the recorder (a fake clock, say).
    void Start(const QStringList& environment = {}) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : environment)
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        // Copies in folders side by side share one runtime folder, never the user's real one.
        const QString runtime = QFileInfo(FFolder).dir().filePath(QStringLiteral("run"));
        QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        FProcess.setProcessEnvironment(variables);
        FProcess.start(QStringLiteral(OSTREL_BINARY),
                       {QStringLiteral("--headless"), QStringLiteral("--config"), Settings()});
        FProcess.waitForStarted();
    }
    bool Reported(const char* text, int timeoutMs = 10000) {
        return WaitUntil(
            [&] {
                FErrors += FProcess.readAllStandardError();
                return FErrors.contains(text);
            },
            timeoutMs);
    }
    bool Terminate() {
        ::kill(pid_t(FProcess.processId()), SIGTERM);
        return Finished();
    }
    bool Finished() {
        const bool ended = FProcess.waitForFinished(10000);
        FErrors += FProcess.readAllStandardError();
        return ended && FProcess.exitStatus() == QProcess::NormalExit;
    }
    int ExitCode() const { return FProcess.exitCode(); }
    QByteArray Errors() const { return FErrors; }
    ~Recorder() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

private:
    QString FFolder;
    QProcess FProcess;
    QByteArray FErrors;
};

class HeadlessTest : public ::testing::Test {
protected:
    QString Folder(const char* name) {
        const QString folder = dir.File(QString::fromLatin1(name));
        QDir().mkpath(folder);
        return folder;
    }
    QString CallsFile(const QByteArray& calls) {
        const QString file = dir.File(QStringLiteral("calls-%1.txt").arg(++files));
        WriteFile(file, calls);
        return file;
    }

    TempDir dir;
    int files = 0;
};

TEST_F(HeadlessTest, RecordsExactlyTheBytesPlayedAndStopsCleanly) {
    const QByteArray calls = Calls(8);
    DemoDevice device(CallsFile(calls), 300); // a quiet time after every line
    Recorder recorder(Folder("one"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }, 15000))
        << ReadFile(recorder.Log()).data();
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    EXPECT_TRUE(recorder.Errors().contains("Процесс остановлен"));
    EXPECT_EQ(
        ReadFile(QString(recorder.Log()).replace(QStringLiteral(".log"), QStringLiteral(".txt"))),
        calls);
}

TEST_F(HeadlessTest, SigtermDuringABurstKeepsEverythingThatWasRead) {
    const QByteArray calls = Calls(20000); // about a megabyte at full speed
    DemoDevice device(CallsFile(calls), 0);
    Recorder recorder(Folder("burst"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()).size() > 100000; }, 15000));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    // The engine ends each chunk with its own line break; no other byte may move or go.
    const QByteArray logged = WithoutLineEnds(ReadFile(recorder.Log()));
    EXPECT_GT(logged.size(), 100000);
    const QByteArray sent = WithoutLineEnds(calls);
    qsizetype same = 0;
    while (same < logged.size() && same < sent.size() && logged[same] == sent[same])
        ++same;
    EXPECT_EQ(same, logged.size()) << "the log differs from what was played at content byte "
                                   << same << ": ..." << logged.mid(same, 60).toStdString();
}

TEST_F(HeadlessTest, AStartThatFailsSaysWhyAndEndsWithAnError) {
    Recorder missingPort(Folder("missing-port"));
    missingPort.Set("Devices", "COM1", dir.File(QStringLiteral("no-such-device")));
    missingPort.Start();
    ASSERT_TRUE(missingPort.Finished());
    EXPECT_NE(missingPort.ExitCode(), 0);
    EXPECT_TRUE(missingPort.Errors().contains("Error opening com port"))
        << missingPort.Errors().data();

    Recorder noFolder(Folder("no-folder"));
    WriteFile(dir.File(QStringLiteral("plain")), "");
    noFolder.Set("Log", "edtLogPath_Text", dir.File(QStringLiteral("plain/logs")));
    noFolder.Start();
    ASSERT_TRUE(noFolder.Finished());
    EXPECT_NE(noFolder.ExitCode(), 0);
    EXPECT_TRUE(noFolder.Errors().contains("plain/logs/ATS_")) << noFolder.Errors().data();
}

TEST_F(HeadlessTest, TwoSettingsFilesRecordTwoPortsAndOneFileOnlyOnce) {
    const QByteArray first = Calls(3);
    const QByteArray second = Calls(3, 8);
    DemoDevice one(CallsFile(first), 300);
    DemoDevice two(CallsFile(second), 300);
    Recorder a(Folder("a"));
    Recorder b(Folder("b"));
    a.Set("Devices", "COM1", one.Path());
    b.Set("Devices", "COM1", two.Path());
    a.Start();
    b.Start();
    ASSERT_TRUE(a.Reported("Процесс запущен"));
    ASSERT_TRUE(b.Reported("Процесс запущен"));

    Recorder again(Folder("a"));
    again.Start();
    ASSERT_TRUE(again.Finished());
    EXPECT_NE(again.ExitCode(), 0);
    EXPECT_TRUE(again.Errors().contains("another copy is already recording"))
        << again.Errors().data();

    EXPECT_TRUE(WaitUntil([&] { return ReadFile(a.Log()) == first; }, 15000));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(b.Log()) == second; }, 15000));
    EXPECT_TRUE(a.Terminate());
    EXPECT_TRUE(b.Terminate());
}

TEST_F(HeadlessTest, AtMidnightTheFollowingLinesGoToTheNewDaysFile) {
    const QString fakeClock =
        QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");
    if (!QFile::exists(fakeClock))
        GTEST_SKIP() << "libfaketime is not installed";
    const QByteArray calls = Calls(24);
    DemoDevice device(CallsFile(calls), 300);
    Recorder recorder(Folder("midnight"));
    recorder.Set("Devices", "COM1", device.Path());
    // Two seconds before midnight, the clock running ten times as fast: the minute's check
    // comes six seconds later, in the middle of the calls.
    // (The address sanitizer wants to be loaded first; the fake clock comes first here.)
    recorder.Start({QStringLiteral("LD_PRELOAD=") + fakeClock,
                    QStringLiteral("FAKETIME=@2026-12-22 23:59:58 x10"),
                    QStringLiteral("ASAN_OPTIONS=verify_asan_link_order=0")});
    const QDate first(2026, 12, 22);
    const QDate second(2026, 12, 23);
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadFile(recorder.Log(first)) + ReadFile(recorder.Log(second)) == calls; },
        20000));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_FALSE(ReadFile(recorder.Log(first)).isEmpty());
    EXPECT_FALSE(ReadFile(recorder.Log(second)).isEmpty());
    EXPECT_EQ(ReadFile(recorder.Log(first, ".txt")), ReadFile(recorder.Log(first)));
}

} // namespace
} // namespace ostrel::test
