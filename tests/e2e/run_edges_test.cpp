// The real program where one run meets the next: a run killed in the middle of a record, a
// run that ended with bytes its full disk refused.

#include "support/headless_run.h"
#include "support/loop_disk.h"
#include "support/pseudo_terminal.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/code_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace ostrel::test {
namespace {

using RunEdgesTest = HeadlessRunTest;

// Full chunks of one endless record keep its line open; the kill comes in the middle of it.
// True when the log then ends inside the record (a quiet on a loaded machine may have ended
// the line first).
bool KilledInsideARecord(const QString& folder) {
    PseudoTerminal device;
    HeadlessRecorder recorder(folder);
    recorder.Set("Devices", "COM1", device.SlavePath());
    recorder.Start();
    if (!recorder.Reported("Процесс запущен"))
        return false;
    const QString log = recorder.Log();
    const qsizetype before = ReadFile(log).size();
    while (ReadFile(log).size() < before + 8 * 2048) {
        if (!device.Write(QByteArray(2048, 'x')) || !recorder.Running())
            return false;
    }
    ::kill(pid_t(recorder.ProcessId()), SIGKILL);
    recorder.Finished();
    return ReadFile(log).endsWith('x');
}

TEST_F(RunEdgesTest, ARecordAKillCutShortIsEndedBeforeTheNextRunsFirstRecord) {
    const QString folder = Folder("killed");
    bool killedInside = false;
    for (int attempt = 0; attempt < 5 && !killedInside; ++attempt)
        killedInside = KilledInsideARecord(folder);
    ASSERT_TRUE(killedInside) << "the line went quiet before every kill";
    HeadlessRecorder probe(folder);
    const QByteArray torn = ReadFile(probe.Log());

    PseudoTerminal device;
    HeadlessRecorder recorder(folder);
    recorder.Set("Devices", "COM1", device.SlavePath());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
    // Ended at the start, before any byte comes.
    EXPECT_TRUE(ReadFile(recorder.Log()) == torn + "\r\n")
        << ReadFile(recorder.Log()).right(40).toStdString();
    ASSERT_TRUE(device.Write("22.12.26 10:15 202 00:01\r\n"));
    ASSERT_TRUE(WaitUntil([&] {
        return ReadFile(recorder.Log()) == torn + "\r\n22.12.26 10:15 202 00:01\r\n";
    })) << ReadFile(recorder.Log()).right(80).toStdString();
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();
}

TEST_F(RunEdgesTest, BytesAFullDiskRefusedAtTheStopAreMarkedInTheLogByTheNextRun) {
    const QString folder = Folder("full");
    HeadlessRecorder first(folder);
    SmallDisk disk(first.LogFolder(), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QByteArray calls = Calls(5, 11, QDateTime(QDate(2026, 12, 22), QTime(10, 15)));
    DemoDevice device(CallsFile(calls), 100);
    first.Set("Devices", "COM1", device.Path());
    disk.Fill();
    first.Start();
    ASSERT_TRUE(first.Reported("Ошибка записи log-файла")) << first.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return device.Done(); }));
    ASSERT_TRUE(first.Terminate());
    ASSERT_EQ(first.ExitCode(), 4) << first.Errors().toStdString();
    const QRegularExpressionMatch lost =
        QRegularExpression(QStringLiteral("потеряно (\\d+) байт")).match(first.ErrorText());
    ASSERT_TRUE(lost.hasMatch()) << first.Errors().toStdString();
    // The count of lost bytes, beside the other state kept there.
    const QStringList lostBytes{QStringLiteral("lost-bytes-*")};
    EXPECT_FALSE(QDir(first.StateFolder()).entryList(lostBytes, QDir::Files).isEmpty());

    disk.Free();
    PseudoTerminal quiet;
    HeadlessRecorder next(folder);
    next.Set("Devices", "COM1", quiet.SlavePath());
    next.Start();
    ASSERT_TRUE(next.Reported("Процесс запущен")) << next.Errors().toStdString();
    const QRegularExpression marker(
        QStringLiteral(
            "^--- \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d Ostrel: потеряно %1 байт: "
            "log-файл не принимал запись ---\r\n$")
            .arg(lost.captured(1)));
    const QString log = DecodeCp1251(ReadFile(next.Log())); // the marker's words are the log's
    EXPECT_TRUE(marker.match(log).hasMatch()) << log.toStdString();
    EXPECT_TRUE(QDir(next.StateFolder()).entryList(lostBytes, QDir::Files).isEmpty());
    ASSERT_TRUE(next.Terminate());
    EXPECT_EQ(next.ExitCode(), 0) << next.Errors().toStdString();
}

// The log removed while recording, as a clean-up by hand or a rotation gone wrong would: what
// went into the removed file and what the new one holds are every record once.
TEST_F(RunEdgesTest, ALogRemovedWhileRecordingIsSaidAndNoRecordIsWrittenTwice) {
    PseudoTerminal device;
    HeadlessRecorder recorder(Folder("removed"));
    recorder.Set("Devices", "COM1", device.SlavePath());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
    QByteArray sent;
    // A record a line, each after a quiet that ends its chunk.
    const auto send = [&] {
        const QByteArray record =
            QStringLiteral("22.12.26 10:15 %1 00:01\r\n").arg(sent.count('\n') + 200).toLatin1();
        sent += record;
        QThread::msleep(300);
        return device.Write(record);
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(send());
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == sent; }));
    // Held open, the removed file still shows all that went into it.
    QFile removed(recorder.Log());
    ASSERT_TRUE(removed.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QFile::remove(recorder.Log()));
    ASSERT_TRUE(WaitUntil([&] { return send() && recorder.Reported("удалён во время записи", 0); }))
        << recorder.Errors().toStdString();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(send());
    const QByteArray before = removed.readAll();
    ASSERT_TRUE(WaitUntil([&] { return before + ReadFile(recorder.Log()) == sent; }))
        << before.size() << " + " << ReadFile(recorder.Log()).size() << " bytes for "
        << sent.size();
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();
    EXPECT_TRUE(before + ReadFile(recorder.Log()) == sent);
}

// What the kernel's write-back would leave off the disk for this long, at most.
int WriteBackSeconds() {
    bool ok = false;
    const int centiseconds =
        ReadFile(QStringLiteral("/proc/sys/vm/dirty_expire_centisecs")).trimmed().toInt(&ok);
    return ok ? centiseconds / 100 : 0;
}

// A power cut right after the records came, as an image of the disk: the records are there
// within the durability window, long before the kernel would write them back on its own.
TEST_F(RunEdgesTest, RecordsAreOnTheDiskWithinASecondAndAllOfThemAfterTheStop) {
    constexpr int WindowSeconds = 20; // a second, and room for a loaded machine
    if (WriteBackSeconds() < 2 * WindowSeconds)
        GTEST_SKIP() << "the kernel writes dirty pages back within " << WriteBackSeconds()
                     << " s itself (vm.dirty_expire_centisecs), so a sync cannot be told apart";
    const QString folder = Folder("disk");
    HeadlessRecorder recorder(folder);
    LoopDisk disk(recorder.LogFolder(), dir.File(QStringLiteral("disk.img")));
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QByteArray calls = Calls(20, 7, QDateTime(QDate(2026, 12, 22), QTime(10, 15)));
    DemoDevice device(CallsFile(calls), 20);
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }))
        << recorder.Errors().toStdString();
    const QString inDisk = QStringLiteral("/") + QFileInfo(recorder.Log()).fileName();
    EXPECT_TRUE(
        WaitUntil([&] { return disk.FileAfterPowerCut(inDisk) == calls; }, WindowSeconds * 1000))
        << disk.FileAfterPowerCut(inDisk).size() << " of " << calls.size() << " bytes";
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();
    EXPECT_TRUE(disk.FileAfterPowerCut(inDisk) == calls);
}

// The record's CR is the last byte of a full chunk read just before midnight; its LF opens the
// chunk read just after. The clock runs at twice the real pace from 23:59:58, so midnight
// comes a second after the start. True when the chunks fell on both sides of midnight.
bool SplitAtMidnight(const QString& folder, QByteArray* oldDay, QByteArray* newDay) {
    PseudoTerminal device;
    HeadlessRecorder recorder(folder);
    recorder.Set("Devices", "COM1", device.SlavePath());
    QElapsedTimer started;
    started.start();
    recorder.StartAt("2026-12-22 23:59:58", 2);
    if (!recorder.Reported("Процесс запущен") || started.elapsed() > 800)
        return false;
    QThread::msleep(unsigned(900 - started.elapsed())); // 23:59:59.8
    // The rest waits for the reader's quiet of 250 ms (half a second of the fake clock).
    if (!device.Write(QByteArray(2047, 'r') + "\r\n22.12.26 00:00 201 00:03\r\n"))
        return false;
    const QDate first(2026, 12, 22);
    const QDate second(2026, 12, 23);
    // On a busy machine both chunks may come before midnight: the record then ends the old day.
    WaitUntil([&] {
        return ReadFile(recorder.Log(second)).endsWith("00:03\r\n") ||
               ReadFile(recorder.Log(first)).endsWith("00:03\r\n");
    });
    recorder.Terminate();
    *oldDay = ReadFile(recorder.Log(first));
    *newDay = ReadFile(recorder.Log(second));
    return oldDay->startsWith('r') && newDay->endsWith("00:03\r\n") && !newDay->contains('r');
}

TEST_F(RunEdgesTest, ALineEndSplitByMidnightIsTheOldDaysAndNoByteIsAdded) {
    if (!QFile::exists(FakeClockLibrary()))
        GTEST_SKIP() << "libfaketime is not installed";
    QByteArray oldDay;
    QByteArray newDay;
    bool split = false;
    for (int attempt = 0; attempt < 5 && !split; ++attempt) {
        const QString folder = Folder(QStringLiteral("midnight%1").arg(attempt).toLatin1());
        split = SplitAtMidnight(folder, &oldDay, &newDay);
    }
    if (!split)
        GTEST_SKIP() << "the machine was too slow to put the record's two chunks on both sides "
                        "of midnight";
    EXPECT_TRUE(oldDay == QByteArray(2047, 'r') + "\r\n") << oldDay.right(20).toStdString();
    EXPECT_EQ(newDay.toStdString(), "22.12.26 00:00 201 00:03\r\n");
}

} // namespace
} // namespace ostrel::test
