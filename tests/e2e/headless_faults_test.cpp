// The headless recorder where things go wrong: a copy that fails at midnight, a line just
// after midnight, a disk that is full at the stop, zero bytes on the line.

#include "demo/call_record_generator.h"
#include "platform/ini_file.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace ostrel::test {
namespace {

const QString FakeClockLibrary =
    QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

// The demo device tool, playing a file into its pseudo-terminal, one line at a time.
class DemoDevice {
public:
    DemoDevice(const QString& file, int pauseMs) {
        FProcess.start(QStringLiteral(OSTREL_DEMO_DEVICE),
                       {QStringLiteral("--file"), file, QStringLiteral("--pause-ms"),
                        QString::number(pauseMs), QStringLiteral("--baud"), QStringLiteral("0")});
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

QByteArray Calls(int count) {
    CallRecordGenerator generator(11, QDateTime(QDate(2026, 12, 22), QTime(23, 59)));
    QByteArray calls;
    for (int i = 0; i < count; ++i)
        calls += generator.NextCall();
    return calls;
}

// One headless copy of the program on a settings file of its own in a folder of its own.
class Recorder {
public:
    explicit Recorder(QString folder) : FFolder(std::move(folder)) {}
    ~Recorder() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    void Set(const char* section, const char* key, const QString& value) {
        TIniFile(Settings())
            .WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    QString Settings() const { return FFolder + QStringLiteral("/ostrel.ini"); }
    QString LogFolder() const { return FFolder + QStringLiteral("/LogFiles"); }
    QString Log(const QDate& day = QDate::currentDate(), const char* extension = ".log") const {
        return LogFolder() + QStringLiteral("/ATS_") + day.toString(QStringLiteral("yyyyMMdd")) +
               QString::fromLatin1(extension);
    }

    // `environment`: variables added for the recorder (a fake clock, say).
    void Start(const QStringList& environment = {}) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : environment)
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        FProcess.setProcessEnvironment(variables);
        FProcess.start(QStringLiteral(OSTREL_BINARY),
                       {QStringLiteral("--headless"), QStringLiteral("--config"), Settings()});
        FProcess.waitForStarted();
    }
    // Its clock from `start` on (local time), running at the normal pace.
    void StartAt(const char* start) {
        // The address sanitizer wants to be loaded first; the fake clock comes first here.
        Start({QStringLiteral("LD_PRELOAD=") + FakeClockLibrary,
               QStringLiteral("FAKETIME=@") + QString::fromLatin1(start),
               QStringLiteral("ASAN_OPTIONS=verify_asan_link_order=0")});
    }
    bool Reported(const QByteArray& text, int timeoutMs = 10000) {
        return WaitUntil(
            [&] {
                FErrors += FProcess.readAllStandardError();
                return FErrors.contains(text);
            },
            timeoutMs);
    }
    bool Running() const { return FProcess.state() == QProcess::Running; }
    bool Terminate() {
        ::kill(pid_t(FProcess.processId()), SIGTERM);
        const bool ended = FProcess.waitForFinished(10000);
        FErrors += FProcess.readAllStandardError();
        return ended && FProcess.exitStatus() == QProcess::NormalExit;
    }
    int ExitCode() const { return FProcess.exitCode(); }
    QString Errors() const { return QString::fromUtf8(FErrors); }

private:
    QString FFolder;
    QProcess FProcess;
    QByteArray FErrors;
};

class HeadlessFaultsTest : public ::testing::Test {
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

struct MidnightCase {
    const char* Name;
    bool CopyFails;
};

class AcrossMidnightTest : public HeadlessFaultsTest,
                           public ::testing::WithParamInterface<MidnightCase> {};

// Three seconds before midnight at the normal pace: the minute's check is a minute away, so
// only the lines themselves can notice the new day.
TEST_P(AcrossMidnightTest, LinesAfterMidnightGoToTheNewDaysFileBeforeTheMinutesCheck) {
    if (!QFile::exists(FakeClockLibrary))
        GTEST_SKIP() << "libfaketime is not installed";
    const QDate first(2026, 12, 22);
    const QDate second(2026, 12, 23);
    const QByteArray calls = Calls(10);
    DemoDevice device(CallsFile(calls), 600);
    Recorder recorder(Folder(GetParam().Name));
    recorder.Set("Devices", "COM1", device.Path());
    if (GetParam().CopyFails) {
        ASSERT_TRUE(QDir().mkpath(recorder.Log(first, ".txt"))); // a folder in the copy's place
    }
    recorder.StartAt("2026-12-22 23:59:57");

    ASSERT_TRUE(WaitUntil(
        [&] { return ReadFile(recorder.Log(first)) + ReadFile(recorder.Log(second)) == calls; },
        20000))
        << recorder.Errors().toStdString();
    EXPECT_FALSE(ReadFile(recorder.Log(first)).isEmpty());
    EXPECT_FALSE(ReadFile(recorder.Log(second)).isEmpty());
    if (GetParam().CopyFails) {
        EXPECT_TRUE(recorder.Reported(recorder.Log(first, ".txt").toUtf8()))
            << recorder.Errors().toStdString();
    } else {
        EXPECT_EQ(ReadFile(recorder.Log(first, ".txt")), ReadFile(recorder.Log(first)));
    }
    ASSERT_TRUE(recorder.Running());
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();
    EXPECT_EQ(ReadFile(recorder.Log(second, ".txt")), ReadFile(recorder.Log(second)));
}

INSTANTIATE_TEST_SUITE_P(Copies, AcrossMidnightTest,
                         ::testing::Values(MidnightCase{"CopyWritten", false},
                                           MidnightCase{"CopyFails", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HeadlessFaultsTest, AStopWithTextTheFullDiskRefusedReportsTheLossAndFails) {
    Recorder recorder(Folder("full"));
    SmallDisk disk(recorder.LogFolder(), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QByteArray calls = Calls(5);
    DemoDevice device(CallsFile(calls), 100);
    recorder.Set("Devices", "COM1", device.Path());
    disk.Fill();
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
    ASSERT_TRUE(recorder.Reported("Ошибка записи log-файла")) << recorder.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return device.Done(); }, 10000));

    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 4) << recorder.Errors().toStdString();
    const QRegularExpressionMatch lost =
        QRegularExpression(QStringLiteral("потеряно (\\d+) байт")).match(recorder.Errors());
    ASSERT_TRUE(lost.hasMatch()) << recorder.Errors().toStdString();
    EXPECT_GT(lost.captured(1).toLongLong(), 0);
    EXPECT_LE(lost.captured(1).toLongLong(), calls.size());
    EXPECT_TRUE(ReadFile(recorder.Log()).isEmpty());
}

TEST_F(HeadlessFaultsTest, ZeroBytesReachTheLogAndTheCopy) {
    const QByteArray calls("CALL 0012\0 DUR 00:03:11\r\n\0CALL 0013 DUR 00:00:42\r\n", 50);
    DemoDevice device(CallsFile(calls), 300);
    Recorder recorder(Folder("zero"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }, 10000))
        << ReadFile(recorder.Log()).toStdString();
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    EXPECT_EQ(ReadFile(recorder.Log(QDate::currentDate(), ".txt")), calls);
}

} // namespace
} // namespace ostrel::test
