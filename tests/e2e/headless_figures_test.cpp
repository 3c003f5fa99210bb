#include "support/headless_run.h"
#include "support/notify_socket.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

#include <csignal>

namespace ostrel::test {
namespace {

using HeadlessFiguresTest = HeadlessRunTest;

// At its stop the recorder says what came in the run, in one line for the journal.
TEST_F(HeadlessFiguresTest, TheStopSaysWhatCame) {
    const QByteArray calls = Calls(5, 3, QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    DemoDevice device(CallsFile(calls), 300);
    HeadlessRecorder recorder(Folder("figures"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    const QString bytesAndLines =
        QStringLiteral("байт: %1, строк: %2").arg(calls.size()).arg(calls.count('\n'));
    const QString expected = QStringLiteral("Итоги: Сегодня - ") + bytesAndLines +
                             QStringLiteral("; С запуска - ") + bytesAndLines +
                             QStringLiteral("; Во время паузы (не записано) - байт: 0; "
                                            "Ошибок линии: 0; Последние данные: ");
    EXPECT_TRUE(recorder.ErrorText().contains(expected)) << recorder.Errors().data();
}

// The lines one run sends, each waited for in the log.
struct TRun {
    QList<QByteArray> Lines;
};

class HeadlessDayFiguresTest : public HeadlessRunTest {
protected:
    HeadlessDayFiguresTest() : folder(Folder("day")) {}

    // A recorder on the folder, with event lines on, told to the test's service manager.
    std::unique_ptr<HeadlessRecorder> Start() {
        auto recorder = std::make_unique<HeadlessRecorder>(folder);
        recorder->Set("Devices", "COM1", device.SlavePath());
        recorder->Set("Signals", "cbxLogEvents_Checked", QStringLiteral("1"));
        socket.reset();
        socket = std::make_unique<NotifySocket>(dir.File(QStringLiteral("notify")));
        recorder->Start({QStringLiteral("NOTIFY_SOCKET=") + socket->Path()});
        return recorder;
    }

    // The count READY=1 carried: the day's lines as the run found them.
    QString ReadyLines() {
        QString ready;
        WaitUntil([&] {
            for (const QString& message : socket->Messages())
                if (message.startsWith(QStringLiteral("READY=1")))
                    ready = message;
            return !ready.isEmpty();
        });
        return ready.section(QStringLiteral("строк сегодня: "), 1);
    }

    bool Send(const HeadlessRecorder& recorder, const TRun& run) {
        // Each as a line of the log, with its CR LF for the line end it came with.
        for (const QByteArray& line : run.Lines) {
            const QByteArray logged = line.trimmed() + "\r\n";
            if (!device.Write(line) ||
                !WaitUntil([&] { return ReadFile(recorder.Log()).endsWith(logged); }))
                return false;
        }
        return true;
    }

    static QString Summary(qsizetype bytesToday, qsizetype linesToday, qsizetype bytesRun,
                           qsizetype linesRun) {
        return QStringLiteral("Итоги: Сегодня - байт: %1, строк: %2; С запуска - байт: %3, "
                              "строк: %4;")
            .arg(bytesToday)
            .arg(linesToday)
            .arg(bytesRun)
            .arg(linesRun);
    }

    QString folder;
    PseudoTerminal device;
    std::unique_ptr<NotifySocket> socket;
};

// A restart on the same day goes on from the earlier runs' figures, in the status and the
// summary; after a kill, and with the state the runs keep broken, the day's log gives them.
TEST_F(HeadlessDayFiguresTest, TodaysFiguresCoverTheEarlierRunsOfTheDay) {
    const TRun first{{"one\r\n", "two\n", "three\r"}};
    {
        const auto recorder = Start();
        ASSERT_EQ(ReadyLines(), QStringLiteral("0")) << recorder->ErrorText().toStdString();
        ASSERT_TRUE(Send(*recorder, first));
        ASSERT_TRUE(recorder->Terminate());
        EXPECT_TRUE(recorder->ErrorText().contains(Summary(15, 3, 15, 3)))
            << recorder->ErrorText().toStdString();
    }
    const TRun second{{"four\r\n", "five\r\n"}};
    {
        const auto recorder = Start();
        EXPECT_EQ(ReadyLines(), QStringLiteral("3")) << recorder->ErrorText().toStdString();
        ASSERT_TRUE(Send(*recorder, second));
        ASSERT_TRUE(recorder->Terminate());
        EXPECT_TRUE(recorder->ErrorText().contains(Summary(15 + 12, 5, 12, 2)))
            << recorder->ErrorText().toStdString();
    }
    // Killed: what it received is in the log, and the next run counts it from there.
    const TRun killed{{"six\r\n", "seven\r\n"}};
    {
        const auto recorder = Start();
        EXPECT_EQ(ReadyLines(), QStringLiteral("5"));
        ASSERT_TRUE(Send(*recorder, killed));
        ::kill(pid_t(recorder->ProcessId()), SIGKILL);
        recorder->Finished();
    }
    {
        const auto recorder = Start();
        EXPECT_EQ(ReadyLines(), QStringLiteral("7")) << recorder->ErrorText().toStdString();
        ASSERT_TRUE(recorder->Terminate());
        EXPECT_TRUE(recorder->ErrorText().contains(Summary(15 + 12 + 12, 7, 0, 0)))
            << recorder->ErrorText().toStdString();
    }
    // A state file that is no longer ours: the start goes on, and counts the day's log.
    const QDir state(HeadlessRecorder(folder).StateFolder());
    const QStringList kept = state.entryList(QDir::Files);
    ASSERT_FALSE(kept.isEmpty());
    for (const QString& name : kept)
        WriteFile(state.filePath(name), "\x01garbage\n-5\n");
    {
        const auto recorder = Start();
        EXPECT_EQ(ReadyLines(), QStringLiteral("7")) << recorder->ErrorText().toStdString();
        ASSERT_TRUE(recorder->Terminate());
        EXPECT_EQ(recorder->ExitCode(), 0);
        // The log's bytes, where "two" and "three" have its CR LF for their LF and CR.
        EXPECT_TRUE(recorder->ErrorText().contains(Summary(15 + 2 + 12 + 12, 7, 0, 0)))
            << recorder->ErrorText().toStdString();
    }
}

} // namespace
} // namespace ostrel::test
