/*
 * Checks what the headless recorder does to files that are already there when it cannot write as
 * it wants. One test fills the disk that holds both the settings and the logs; the other gives it
 * log names it has to refuse. Both prepare the files, note their contents or the folder's entries,
 * run the recorder, and compare afterwards. The reported error must name the file concerned.
 */
#include "platform/ini_file.h"
#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

QString Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// Hidden and system entries are included, so that a leftover temporary file or a dangling link
// shows up too. The names come sorted.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

void Set(const QString& settings, const char* section, const char* key, const QString& value) {
    // The temporary is gone at the end of the statement, before the recorder opens the same file.
    TIniFile(settings).WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
}

TEST(FilesEndToEnd, AFullDiskKeepsTheSettingsAndTheEarlierCopyAndSaysSo) {
    TempDir dir;
    SmallDisk disk(dir.File(QStringLiteral("disk")), 128);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    PseudoTerminal terminal;
    const QString settings = disk.Path() + QStringLiteral("/ostrel.ini");
    const QString logs = disk.Path() + QStringLiteral("/LogFiles/");
    Set(settings, "Devices", "COM1", terminal.SlavePath());
    Set(settings, "Log", "edtLogPath_Text", logs);
    ASSERT_TRUE(QDir().mkdir(logs));
    // The copy of an earlier run today, filling its last block, and the log it belongs to.
    const QString copy = logs + QStringLiteral("ATS_") + Today() + QStringLiteral(".txt");
    // 4094 bytes and the line end make 4096, a full block, so a longer copy cannot fit without
    // another one.
    const QByteArray morning = QByteArray(4094, 'm') + "\r\n";
    WriteFile(copy, morning);
    const QString log = logs + QStringLiteral("ATS_") + Today() + QStringLiteral(".log");
    WriteFile(log, "a call of the morning\r\n");
    // Noted after the last change to the settings and before the disk is filled, so any later
    // difference comes from the recorder.
    const QByteArray storedSettings = ReadFile(settings);
    disk.Fill();

    HeadlessRecorder recorder(disk.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
    // The line fits in the room the log's last block still has; the copy needs a new one.
    terminal.Write("a call of the evening\r\n");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).endsWith("a call of the evening\r\n"); }));
    ASSERT_TRUE(recorder.Terminate());

    // Read after the stop, so that it includes the errors of the copy made then.
    const QString errors = recorder.ErrorText();
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Не удаётся создать файл \"%1\". No space left on device").arg(copy)))
        << errors.toStdString();
    // The earlier copy must survive byte for byte: a copy that truncated it before running out of
    // room would fail here.
    EXPECT_EQ(ReadFile(copy), morning);
    EXPECT_EQ(ReadFile(settings), storedSettings);
    // Just the log and the copy: a half-written file under another name would show as a third
    // entry.
    EXPECT_EQ(Entries(logs),
              (QStringList{QStringLiteral("ATS_") + Today() + QStringLiteral(".log"),
                           QStringLiteral("ATS_") + Today() + QStringLiteral(".txt")}));
}

// Names the recorder must not write: it refuses to start, says which file and why, and
// touches nothing.
TEST(FilesEndToEnd, AStartOnANameItMustNotUseFailsAndWritesNothing) {
    struct Case {
        const char* Name;
        QString Prefix;
        bool LinkAtLog;
        const char* Shown; // in the message, after the log folder
    };
    // The length 6 keeps the text after the zero byte, where a plain C string would end. The
    // escape's literal is broken in two because "\x1bCD" would be read as one long hexadecimal
    // number. The message is expected to show both characters as printable "\x00" and "\x1b".
    const Case cases[] = {
        {"zero byte in the prefix", QString::fromUtf8("AB\0CD_", 6), false, "AB\\x00CD_"},
        {"escape in the prefix",
         QStringLiteral("AB\x1b"
                        "CD_"),
         false, "AB\\x1bCD_"},
        {"link named like the day's log", QStringLiteral("ATS_"), true, "ATS_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        PseudoTerminal terminal;
        const QString settings = dir.File(QStringLiteral("ostrel.ini"));
        const QString logs = dir.File(QStringLiteral("shared/"));
        ASSERT_TRUE(QDir().mkdir(logs));
        Set(settings, "Devices", "COM1", terminal.SlavePath());
        Set(settings, "Log", "edtLogPath_Text", logs);
        Set(settings, "Log", "edtLogPrefix_Text", c.Prefix);
        const QString target = dir.File(QStringLiteral("someone-elses.txt"));
        WriteFile(target, "not the recorder's\n");
        const QString log = logs + c.Prefix + Today() + QStringLiteral(".log");
        // The link leads out of the log folder, so a recorder that followed it would append to the
        // other file.
        if (c.LinkAtLog) {
            ASSERT_TRUE(QFile::link(target, log));
        }
        // Taken after the link is made: the link itself has to stay as well.
        const QStringList before = Entries(logs);

        HeadlessRecorder recorder(dir.Path());
        recorder.Start();
        // The recorder must end by itself; nothing here tells it to stop.
        ASSERT_TRUE(recorder.Finished()) << recorder.Errors().toStdString();
        EXPECT_NE(recorder.ExitCode(), 0);
        EXPECT_TRUE(recorder.ErrorText().contains(
            QStringLiteral("Не удаётся открыть log-файл \"%1%2%3.log\"")
                .arg(logs, QString::fromLatin1(c.Shown), Today())))
            << recorder.Errors().toStdString();
        EXPECT_EQ(Entries(logs), before);
        EXPECT_EQ(ReadFile(target), "not the recorder's\n");
    }
}

} // namespace
} // namespace ostrel::test
