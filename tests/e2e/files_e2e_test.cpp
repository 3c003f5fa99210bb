/*
 * Runs the real recorder against files it cannot or must not write: a copy on a full disk, names
 * with control characters, a link, named pipes and another user's file. Each test stores a
 * pseudo-terminal's path as COM1 in the settings and puts the obstacle in place before the start,
 * since the start is what has to judge it. The test then reads the error text, and the exit code
 * where the start must fail, and looks at what is left in the folder. The obstacle itself is
 * checked last, because a run that reports a refusal could still have written to it or replaced
 * it.
 */
#include "ini/ini_file.h"
#include "support/headless_run.h"
#include "support/pipe_reader.h"
#include "support/pseudo_terminal.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ostrel::test {
namespace {

// The date as it stands in the names of the day's files: 22 December 2026 gives 20261222. It comes
// from the local clock, so the recorder under test has to run on the real clock for the names to
// agree.
QString Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// Hidden and system entries are listed too, so that a leftover dot file, a pipe or a broken link
// would show up in a comparison. The list comes sorted by name, which lets callers compare it with
// a fixed list.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The TIniFile is a temporary that ends with the statement, so no object holds the settings open
// when a test reads the file back or starts the recorder.
void Set(const QString& settings, const char* section, const char* key, const QString& value) {
    TIniFile(settings).WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
}

TEST(FilesEndToEnd, AFullDiskKeepsTheSettingsAndTheEarlierCopyAndSaysSo) {
    TempDir dir;
    SmallDisk disk(dir.File(QStringLiteral("disk")), 128);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    PseudoTerminal terminal;
    // Settings and logs share the one small disk, so a single Fill() takes the room from both.
    const QString settings = disk.Path() + QStringLiteral("/ostrel.ini");
    const QString logs = disk.Path() + QStringLiteral("/LogFiles/");
    Set(settings, "Devices", "COM1", terminal.SlavePath());
    Set(settings, "Log", "edtLogPath_Text", logs);
    ASSERT_TRUE(QDir().mkdir(logs));
    // The copy of an earlier run today, filling its last block, and the log it belongs to.
    const QString copy = logs + QStringLiteral("ATS_") + Today() + QStringLiteral(".txt");
    // 4094 letters plus CR and LF make 4096 bytes, which ends exactly on the edge of a 4096-byte
    // block. One byte more would need a new block.
    const QByteArray morning = QByteArray(4094, 'm') + "\r\n";
    WriteFile(copy, morning);
    const QString log = logs + QStringLiteral("ATS_") + Today() + QStringLiteral(".log");
    WriteFile(log, "a call of the morning\r\n");
    // Taken after the last Set() and before the start, so the comparison at the end shows any
    // change the run itself makes, an emptied file included.
    const QByteArray storedSettings = ReadFile(settings);
    // The disk is filled only now, because the settings, the copy and the log above still needed
    // room.
    disk.Fill();

    HeadlessRecorder recorder(disk.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
    // The line fits in the room the log's last block still has; the copy needs a new one.
    terminal.Write("a call of the evening\r\n");
    // Only the end is compared, as the morning's line stands before it. Waiting here also makes
    // sure the line is in the log before the stop is asked for.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).endsWith("a call of the evening\r\n"); }));
    ASSERT_TRUE(recorder.Terminate());

    const QString errors = recorder.ErrorText();
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Не удаётся создать файл \"%1\". No space left on device").arg(copy)))
        << errors.toStdString();
    // Byte for byte the morning's copy: a failed attempt at a new one must not cut the old one
    // short.
    EXPECT_EQ(ReadFile(copy), morning);
    EXPECT_EQ(ReadFile(settings), storedSettings);
    // Exactly these two names, in sorted order, so a half-written temporary file left in the
    // folder would fail the test.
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
    // The length 6 is given because the zero byte would otherwise end the string after "AB". The
    // escape's literal is split in two because C and D are hex digits, and "\x1bCD" in one piece
    // would be read as a single longer escape.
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
        if (c.LinkAtLog) {
            // The link carries the log's name and points at the other file, so a recorder that
            // followed it would write into that file.
            ASSERT_TRUE(QFile::link(target, log));
        }
        // Listed after the link is made: the list is empty in the first two cases and holds the
        // link in the third.
        const QStringList before = Entries(logs);

        HeadlessRecorder recorder(dir.Path());
        recorder.Start();
        ASSERT_TRUE(recorder.Finished()) << recorder.Errors().toStdString();
        EXPECT_NE(recorder.ExitCode(), 0);
        // The control character has to appear in its escaped form, as in AB\x00CD_20261222.log.
        // The three-string arg() fills the markers in one pass, so a percent sign in a path is not
        // taken for another marker.
        EXPECT_TRUE(recorder.ErrorText().contains(
            QStringLiteral("Не удаётся открыть log-файл \"%1%2%3.log\"")
                .arg(logs, QString::fromLatin1(c.Shown), Today())))
            << recorder.Errors().toStdString();
        EXPECT_EQ(Entries(logs), before);
        // The folder's listing would look the same after a write through the link, so the target's
        // text is checked as well.
        EXPECT_EQ(ReadFile(target), "not the recorder's\n");
    }
}

// Serves as both user and group number for the file's creator. The name belonging to it is looked
// up at run time, as the message shows names.
constexpr uid_t NobodyId = 65534;

using NameOfTheLogTest = HeadlessRunTest;

// Uses lstat, so a link that leads to a pipe does not count, and a missing path gives false. After
// a run it shows that the pipe was neither removed nor replaced by a regular file.
bool IsPipe(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A pipe named like the day's log took every record, or with nobody reading it held the
// recorder in its write, deaf to SIGTERM. It is refused at the start: status 1 at once.
TEST_F(NameOfTheLogTest, APipeAtTheLogsNameStopsTheStartAndGetsNothing) {
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "with a reader" : "with nobody reading");
        PseudoTerminal terminal;
        HeadlessRecorder recorder(Folder(withReader ? "read" : "lonely"));
        recorder.Set("Devices", "COM1", terminal.SlavePath());
        ASSERT_TRUE(QDir().mkdir(recorder.LogFolder()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(recorder.Log()).constData(), 0666), 0);
        // Filled only in the second round, and before the start, so that the recorder finds the
        // pipe with its reader already there.
        std::optional<PipeReader> reader;
        if (withReader) {
            reader.emplace(recorder.Log());
            ASSERT_TRUE(reader->IsOpen());
        }
        recorder.Start();
        ASSERT_TRUE(recorder.Finished()) << recorder.Errors().toStdString();
        EXPECT_EQ(recorder.ExitCode(), 1);
        const QString errors = recorder.ErrorText();
        EXPECT_TRUE(errors.contains(
            QStringLiteral("Не удаётся открыть log-файл \"%1\"").arg(recorder.Log())))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("именованный канал"))) << errors.toStdString();
        // The refusal has to come before the recorder reports itself as started.
        EXPECT_FALSE(errors.contains(QStringLiteral("Процесс запущен"))) << errors.toStdString();
        if (reader) {
            EXPECT_EQ(reader->Taken(), QByteArray());
        }
        EXPECT_TRUE(IsPipe(recorder.Log()));
    }
}

// In a shared folder (1777) another user's file at the day's name would take the records
// and keep them theirs; the recorder, root here, refuses it and says whose it is.
TEST_F(NameOfTheLogTest, AnotherUsersFileInASharedFolderIsRefused) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const passwd* nobody = ::getpwuid(NobodyId);
    if (::geteuid() != 0 || setpriv.isEmpty() || !nobody)
        GTEST_SKIP() << "needs root, setpriv (util-linux) and a user " << NobodyId
                     << " to have a file of another user in a shared folder";
    // getpwuid returns storage that a later lookup may overwrite, so the name is copied at once.
    const QString owner = QString::fromLocal8Bit(nobody->pw_name);
    PseudoTerminal terminal;
    HeadlessRecorder recorder(Folder("site"));
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    const QString shared = dir.File(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // The other user must be able to pass through the outer folder and create a file in the shared
    // one. The modes are set with chmod because those given at creation are cut by the umask.
    for (const auto& [path, mode] : {std::pair{dir.Path(), 0755}, std::pair{shared, 01777}})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    recorder.Set("Log", "edtLogPath_Text", shared);
    const QString log = shared + QStringLiteral("/ATS_") + Today() + QStringLiteral(".log");
    QProcess creator;
    // The path is passed as $0, so the script needs no quoting of its own for it. With umask 0 the
    // redirection creates an empty file of mode 0666.
    creator.start(setpriv, {QStringLiteral("--reuid=%1").arg(NobodyId),
                            QStringLiteral("--regid=%1").arg(NobodyId),
                            QStringLiteral("--clear-groups"), QStringLiteral("/bin/sh"),
                            QStringLiteral("-c"), QStringLiteral("umask 0 && : > \"$0\""), log});
    ASSERT_TRUE(creator.waitForFinished(Patience()));
    ASSERT_EQ(creator.exitCode(), 0) << creator.readAllStandardError().toStdString();
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &before), 0);
    ASSERT_EQ(before.st_uid, NobodyId);
    // The mode lets anyone write, so the permission bits give no reason for the refusal expected
    // below.
    ASSERT_EQ(before.st_mode & 0777, 0666u);
    recorder.Start();
    ASSERT_TRUE(recorder.Finished()) << recorder.Errors().toStdString();
    EXPECT_EQ(recorder.ExitCode(), 1);
    const QString errors = recorder.ErrorText();
    for (const QString& part : {QStringLiteral("Не удаётся открыть log-файл \"%1\"").arg(log),
                                QStringLiteral("«%1»").arg(owner), QStringLiteral("«root»")})
        EXPECT_TRUE(errors.contains(part)) << part.toStdString() << "\n" << errors.toStdString();
    EXPECT_EQ(ReadFile(log), QByteArray());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &after), 0);
    // Still the other user's file: it was not swapped for one of root's under the same name.
    EXPECT_EQ(after.st_uid, NobodyId);
    EXPECT_EQ(Entries(shared), QStringList{QFileInfo(log).fileName()});
}

// A pipe named like the day's copy: the copy is refused and said so, the log keeps every line.
TEST_F(NameOfTheLogTest, APipeAtTheCopysNameIsRefusedAndTheLogIsWhole) {
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "with a reader" : "with nobody reading");
        PseudoTerminal terminal;
        HeadlessRecorder recorder(Folder(withReader ? "copy-read" : "copy-lonely"));
        recorder.Set("Devices", "COM1", terminal.SlavePath());
        ASSERT_TRUE(QDir().mkdir(recorder.LogFolder()));
        const QString copy = recorder.Log(QDate::currentDate(), ".txt");
        ASSERT_EQ(::mkfifo(QFile::encodeName(copy).constData(), 0666), 0);
        std::optional<PipeReader> reader;
        if (withReader) {
            reader.emplace(copy);
            ASSERT_TRUE(reader->IsOpen());
        }

        recorder.Start();
        // Unlike a pipe in the log's place, one in the copy's place does not stop the start.
        ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
        terminal.Write("the first call\r\nthe second call\r\n");
        ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()).count("\r\n") == 2; }))
            << ReadFile(recorder.Log()).toStdString();
        ASSERT_TRUE(recorder.Terminate());

        const QString errors = recorder.ErrorText();
        EXPECT_TRUE(errors.contains(QStringLiteral("Не удаётся создать файл \"%1\".").arg(copy)))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("именованный канал"))) << errors.toStdString();
        // The log is compared in full, so trouble with the copy may neither drop nor repeat a
        // line.
        EXPECT_EQ(ReadFile(recorder.Log()), "the first call\r\nthe second call\r\n");
        if (reader) {
            EXPECT_EQ(reader->Taken(), QByteArray());
        }
        EXPECT_TRUE(IsPipe(copy));
    }
}

} // namespace
} // namespace ostrel::test
