/*
 * Tests the file operations under the log and its daily copy on a real temporary folder, along
 * with the choice of the state folder and the Windows-1251 conversion. The log is created, then
 * opened and appended through a handle; the copy is written whole or appended by path. Most
 * operations report an errno value, while writing a whole file throws an error that names the
 * path. Many cases put something unexpected at the name, such as a link, a pipe or another user's
 * file, and check both the refusal and that nothing was changed.
 */
#include "errors/exception.h"
#include "platform/files.h"
#include "platform/state_folder.h"
#include "support/environment_variable.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Each test gets a new folder, so names can repeat between tests.
class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    PosixFileSystem files;
};

// Opening does not create: a missing log is ENOENT, and creating is a separate step that fails
// with EEXIST when the name is taken. A caller can thus tell a new file from one that was there.
TEST_F(FilesTest, OpenForAppendNeedsAnExistingFileAndReportsWhy) {
    int error = 0;
    FileHandle missing = files.OpenForAppend(dir.File(QStringLiteral("missing.log")), &error);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(error, ENOENT);

    const QString path = dir.File(QStringLiteral("a.log"));
    ASSERT_TRUE(files.CreateNewFile(path, &error));
    EXPECT_FALSE(files.CreateNewFile(path, &error));
    EXPECT_EQ(error, EEXIST);
    FileHandle file = files.OpenForAppend(path, &error);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(files.Append(file, "abc", 3).Ok());
    EXPECT_EQ(files.Append(file, "de", 2).Written, 2);
    EXPECT_EQ(ReadFile(path), "abcde");
}

// On POSIX systems a removed file lives on while it is open, and writes to it still succeed.
// Without this check records would go on into a file that no name leads to.
TEST_F(FilesTest, NoticesAnOpenFileThatLostItsName) {
    const QString path = dir.File(QStringLiteral("a.log"));
    int error = 0;
    ASSERT_TRUE(files.CreateNewFile(path, &error));
    FileHandle file = files.OpenForAppend(path, &error);
    EXPECT_FALSE(files.IsDeleted(file));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(files.IsDeleted(file));
}

// An empty file and a closed handle both have no last byte, so the result alone does not tell them
// apart. The sync calls return 0 or the errno value.
TEST_F(FilesTest, TheLastByteAndTheSyncsOfAnOpenLog) {
    const QString path = dir.File(QStringLiteral("a.log"));
    int error = 0;
    ASSERT_TRUE(files.CreateNewFile(path, &error));
    FileHandle file = files.OpenForAppend(path, &error);
    EXPECT_EQ(files.LastByte(file), std::nullopt);
    ASSERT_TRUE(files.Append(file, "record\r", 7).Ok());
    EXPECT_EQ(files.LastByte(file), '\r');
    EXPECT_EQ(files.SyncData(file), 0);
    EXPECT_EQ(files.SyncFolder(dir.Path()), 0);
    EXPECT_EQ(files.SyncFolder(dir.File(QStringLiteral("missing"))), ENOENT);
    FileHandle closed;
    EXPECT_EQ(files.SyncData(closed), EBADF);
    EXPECT_EQ(files.LastByte(closed), std::nullopt);
}

// The service's variable comes first and is used as it stands, up to the first colon. The user's
// state folder gets "/ostrel" added: /home/u/state becomes /home/u/state/ostrel.
TEST(StateFolder, TheServicesFolderThenTheUsersStateFolder) {
    struct Case {
        std::optional<QByteArray> Service, XdgState;
        QString Expected;
    };
    const Case cases[] = {
        {"/var/lib/ostrel:/var/lib/other", "/x", "/var/lib/ostrel"},
        {std::nullopt, "/home/u/state", "/home/u/state/ostrel"},
        // Relative values are no folders: the XDG rule's fallback.
        {"relative", "relative", "/home/u/.local/state/ostrel"},
        {std::nullopt, std::nullopt, "/home/u/.local/state/ostrel"},
    };
    // Fixed for all cases, since the fallback path is built from it.
    const EnvironmentVariable home("HOME", QByteArray("/home/u"));
    for (const Case& c : cases) {
        const EnvironmentVariable service("STATE_DIRECTORY", c.Service);
        const EnvironmentVariable state("XDG_STATE_HOME", c.XdgState);
        EXPECT_EQ(ProgramStateFolder(), c.Expected) << c.Service.value_or("-").constData();
    }
}

TEST_F(FilesTest, WholeFileWritesReplaceAndFailuresNameTheFile) {
    const QString path = dir.File(QStringLiteral("copy.txt"));
    files.WriteWholeFile(path, "first, and longer\r\n");
    // Shorter than the first text, so a write that did not cut the old content would leave its
    // tail behind.
    files.WriteWholeFile(path, "second\r\n");
    EXPECT_EQ(ReadFile(path), "second\r\n");

    const QString unwritable = dir.File(QStringLiteral("no/such/folder/copy.txt"));
    try {
        files.WriteWholeFile(unwritable, "x");
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.Message().contains(unwritable)) << e.what();
    }
}

// A missing parent is an error and is not created along the way.
TEST_F(FilesTest, CreatesOneFolderLevelOnly) {
    EXPECT_EQ(files.CreateDirectory(dir.File(QStringLiteral("one"))), 0);
    EXPECT_TRUE(files.DirectoryExists(dir.File(QStringLiteral("one"))));
    EXPECT_EQ(files.CreateDirectory(dir.File(QStringLiteral("two/three"))), ENOENT);
    EXPECT_FALSE(files.DirectoryExists(dir.File(QStringLiteral("two"))));
}

} // namespace
} // namespace ostrel::test

#include "text/code_page.h"

namespace ostrel::test {
namespace {

// The round trip covers all 256 byte values, so received bytes survive decoding and encoding.
// Characters outside the code page turn into a question mark, also the last one, which takes two
// UTF-16 units.
TEST(CodePage1251, EveryByteComesBackAndCyrillicReadsRight) {
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    EXPECT_EQ(EncodeCp1251(DecodeCp1251(all)), all);
    EXPECT_EQ(DecodeCp1251("\xC0\xE1\xF0\xE0\xEC \xA8\xB8 \x88"), QStringLiteral("Абрам Ёё €"));
    EXPECT_EQ(EncodeCp1251(QStringLiteral("Ж 漢 \U0001F600")), QByteArray("\xC6 ? ?"));
}

TEST(CodePage1251, EachByteIsOneCharacterOfItsOwn) {
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    const QString text = DecodeCp1251(all);
    ASSERT_EQ(text.size(), 256);
    for (int value = 0; value < 256; ++value) {
        // The one-byte overload must agree with the decoding of the whole array.
        EXPECT_EQ(DecodeCp1251(static_cast<unsigned char>(value)), text[value]) << value;
        // indexOf finds the first place of a character, so two bytes decoding to the same one
        // would show as an index below the value.
        EXPECT_EQ(text.indexOf(text[value]), value) << value;
    }
    // The unassigned byte keeps the control character of its own number.
    EXPECT_EQ(text[0x98], QChar(0x98));
    EXPECT_EQ(text[0x1A], QChar(0x1A));
}

TEST(CodePage1251, WhatItCannotHoldBecomesOneQuestionMark) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        // A SUB control received from a device is a byte like any other, not a stand-in.
        {QStringLiteral("a\x1A\u0098b"), QByteArray("a\x1A\x98"
                                                    "b")},
        {QStringLiteral("\u00E9\u4E2D\u20AC"), QByteArray("??\x88")},
        {QStringLiteral("\U00010000\U0001F600x"), QByteArray("??x")},
        // Halves of a pair on their own are one character each.
        {QString(QChar(0xD83D)), QByteArray("?")},
        {QString(QChar(0xDE00)) + u'y', QByteArray("?y")},
        {QStringLiteral("z") + QChar(0xD83D) + QChar(0xD83D), QByteArray("z??")},
    };
    // Shown as hex on failure, as some of the expected bytes are not printable text.
    for (const auto& c : cases)
        EXPECT_EQ(EncodeCp1251(c.text), c.bytes) << c.bytes.toHex().toStdString();
}

} // namespace
} // namespace ostrel::test

#include <sys/stat.h>

namespace ostrel::test {
namespace {

// Permission bits without the file type. The struct starts zeroed, so a failed stat yields 0,
// which matches none of the modes expected below.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

TEST_F(FilesTest, NewLogsCopiesAndFoldersArePrivate) {
    // With no umask the modes seen are those the code asks for; a usual umask would clear bits by
    // itself and hide a mode that is too wide.
    const mode_t previous = ::umask(0);
    int error = 0;
    const QString folder = dir.File(QStringLiteral("logs"));
    ASSERT_EQ(files.CreateDirectory(folder), 0);
    ASSERT_TRUE(files.CreateNewFile(folder + QStringLiteral("/a.log"), &error));
    files.WriteWholeFile(folder + QStringLiteral("/a.txt"), "copy");
    const QString shared = folder + QStringLiteral("/shared.txt");
    WriteFile(shared, "before");
    ::chmod(QFile::encodeName(shared).constData(), 0644);
    // The mode set just before differs from the 0640 of a new copy, so a replacement that did not
    // carry it over would show.
    files.WriteWholeFile(shared, "after");
    ::umask(previous);

    EXPECT_EQ(ModeOf(folder), mode_t(0750));
    EXPECT_EQ(ModeOf(folder + QStringLiteral("/a.log")), mode_t(0640));
    EXPECT_EQ(ModeOf(folder + QStringLiteral("/a.txt")), mode_t(0640));
    EXPECT_EQ(ModeOf(shared), mode_t(0644)) << "a file that was there keeps its permissions";
}

} // namespace
} // namespace ostrel::test

#include "support/small_disk.h"

#include <QFileInfo>

namespace ostrel::test {
namespace {

// Lists hidden entries too, so that a leftover temporary file with a leading dot is seen.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The old copy must outlive a failed replacement, whether the new text is 13 bytes or 256 KiB.
// Success may be reported only once the data has reached the disk.
TEST_F(FilesTest, AFullDiskLeavesTheOldCopyAsItWasAndSaysWhy) {
    SmallDisk disk(dir.File(QStringLiteral("disk")), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString path = disk.Path() + QStringLiteral("/ATS_20040305.txt");
    files.WriteWholeFile(path, "the copy of the morning\r\n");
    disk.Fill();

    // Small enough to sit in a write buffer until the very end.
    for (const QByteArray& data : {QByteArray("the evening\r\n"), QByteArray(256 * 1024, 'x')}) {
        SCOPED_TRACE(data.size());
        try {
            files.WriteWholeFile(path, data);
            ADD_FAILURE() << "a write to a full disk reported success";
        } catch (const EFileError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("No space left on device")))
                << e.what();
        }
        EXPECT_EQ(ReadFile(path), "the copy of the morning\r\n");
        // Just the disk's filler and the copy: the failed attempt leaves no partial file that
        // would go on taking up space.
        EXPECT_EQ(Entries(disk.Path()),
                  (QStringList{QStringLiteral(".filler"), QStringLiteral("ATS_20040305.txt")}));
    }
    disk.Free();
    // The same path takes a new copy once there is room, so a failure leaves nothing behind that
    // blocks the next try.
    files.WriteWholeFile(path, "the evening\r\n");
    EXPECT_EQ(ReadFile(path), "the evening\r\n");
}

// Links to an existing file and one to a missing file are all refused, for opening, creating and
// whole writes.
TEST_F(FilesTest, LinksNamedLikeTheLogOrTheCopyAreRefusedAndTheirTargetsKept) {
    const QString target = dir.File(QStringLiteral("elsewhere.txt"));
    WriteFile(target, "not ours");
    const QString log = dir.File(QStringLiteral("ATS_20040305.log"));
    const QString copy = dir.File(QStringLiteral("ATS_20040305.txt"));
    const QString dangling = dir.File(QStringLiteral("ATS_20040306.log"));
    ASSERT_TRUE(QFile::link(target, log));
    ASSERT_TRUE(QFile::link(target, copy));
    // Nothing exists at the target yet. A create that followed the link would make that file,
    // which the last check looks for.
    ASSERT_TRUE(QFile::link(dir.File(QStringLiteral("created-through.log")), dangling));

    int error = 0;
    EXPECT_FALSE(files.OpenForAppend(log, &error).IsOpen());
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(files.CreateNewFile(dangling, &error));
    EXPECT_FALSE(files.OpenForAppend(dangling, &error).IsOpen());
    try {
        files.WriteWholeFile(copy, "the day's lines");
        ADD_FAILURE() << "the copy went through a link";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.Message().contains(copy)) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("symbolic link"))) << e.what();
    }
    EXPECT_EQ(ReadFile(target), "not ours");
    // The link itself is still there: the copy neither wrote through it nor put a file in its
    // place.
    EXPECT_EQ(QFileInfo(copy).symLinkTarget(), target);
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("created-through.log"))));
}

// A NUL ends a C path early, so "AB\0CD_20040305" would reach the system as "AB". Such names, and
// those with other control characters, are refused with EINVAL before anything is created.
TEST_F(FilesTest, NamesWithControlCharactersAreRefusedEverywhere) {
    const QString names[] = {
        QString::fromUtf8("AB\0CD_20040305", 14),
        QStringLiteral("AB\nCD_20040305"),
        QStringLiteral("AB\tCD_20040305"),
        QStringLiteral("AB\x7F"
                       "CD_20040305"),
        QStringLiteral("AB\u0085CD_20040305"),
    };
    for (const QString& name : names) {
        const QString base = dir.File(name);
        // Prints the name with its control characters escaped, so a failure message stays
        // readable.
        SCOPED_TRACE(testing::PrintToString(name.toStdString()));
        int error = 0;
        EXPECT_EQ(files.CreateDirectory(base), EINVAL);
        EXPECT_FALSE(files.DirectoryExists(base));
        EXPECT_FALSE(files.CreateNewFile(base + QStringLiteral(".log"), &error));
        EXPECT_EQ(error, EINVAL);
        EXPECT_FALSE(files.OpenForAppend(base + QStringLiteral(".log"), &error).IsOpen());
        EXPECT_EQ(error, EINVAL);
        try {
            files.WriteWholeFile(base + QStringLiteral(".txt"), "copy");
            ADD_FAILURE() << "no error";
        } catch (const EFileError& e) {
            // Shown visibly, so the message is neither cut nor garbled by the name.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("AB\\x"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("control character"))) << e.what();
        }
        // Catches a file or folder made under the shortened name, which the checks on the full
        // name would miss.
        EXPECT_EQ(Entries(dir.Path()), QStringList()) << "nothing created under a cut name";
    }
}

} // namespace
} // namespace ostrel::test

#include "support/pipe_reader.h"

#include <pwd.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// The usual number of the user nobody on Linux; the test that needs the account looks it up first.
constexpr uid_t NobodyId = 65534;

// Whatever else stands at the name of the log or of its copy is refused at once, nothing
// is written to it, and the reason says what stands there and what to do.
TEST_F(FilesTest, TheLogAndTheCopyAreNeverAnythingButARegularFile) {
    const QString lonelyPipe = dir.File(QStringLiteral("lonely.log"));
    const QString readPipe = dir.File(QStringLiteral("read.log"));
    for (const QString& pipe : {lonelyPipe, readPipe})
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    // With a reader present, opening the pipe for writing would succeed, so the refusal has to
    // come from the kind of file and not from a failed open.
    const PipeReader reader(readPipe);
    ASSERT_TRUE(reader.IsOpen());
    struct Case {
        const char* Name;
        QString Path;
        const char* Says;
    };
    const Case cases[] = {
        {"a pipe nobody reads", lonelyPipe, "именованный канал"},
        {"a pipe with a reader", readPipe, "именованный канал"},
        {"a device", QStringLiteral("/dev/null"), "устройство"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int error = 0;
        EXPECT_FALSE(files.OpenForAppend(c.Path, &error).IsOpen());
        EXPECT_EQ(error, EINVAL);
        const QString reason = FileErrorText(c.Path, error);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.Says))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("Удалите"))) << reason.toStdString();

        // Appending to the copy returns its error instead of throwing, with the same reason the
        // log gives for that path.
        const ReplaceResult copied = files.AppendWholeFile(c.Path, "line\r\n", TornLine::Keep);
        EXPECT_EQ(copied.Error, EINVAL);
        EXPECT_EQ(copied.Reason.toStdString(), reason.toStdString());
    }
    // Not one byte came through the pipe, neither from the log nor from the copy.
    EXPECT_EQ(reader.Taken(), QByteArray());
}

// In a shared folder another user may have put a file at the day's name first: the records
// would be theirs to read, change and keep. Root refuses it too.
TEST_F(FilesTest, AFileOfAnotherUserIsRefusedForTheLogAndTheCopy) {
    const passwd* nobody = ::getpwuid(NobodyId);
    // Giving a file to another user takes root, and the reason can name the owner only if the
    // account exists.
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and a user " << NobodyId << " to own a file of another user";
    // Copied at once, because getpwuid may reuse its result for the next call, the one for our own
    // name.
    const QString owner = QString::fromLocal8Bit(nobody->pw_name);
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    for (const char* name : {"ATS_20040305.log", "ATS_20040305.txt"}) {
        SCOPED_TRACE(name);
        const QString path = dir.File(QString::fromLatin1(name));
        WriteFile(path, "theirs\n");
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), NobodyId, NobodyId), 0);
        // Writable by all, so permissions do not stand in the way and the refusal rests on the
        // owner.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);

        int error = 0;
        EXPECT_FALSE(files.OpenForAppend(path, &error).IsOpen());
        EXPECT_EQ(error, EPERM);
        const QString reason = FileErrorText(path, error);
        const ReplaceResult copied = files.AppendWholeFile(path, "line\r\n", TornLine::Keep);
        EXPECT_EQ(copied.Error, EPERM);
        EXPECT_EQ(copied.Reason.toStdString(), reason.toStdString());
        // The reason names the file's owner and the user the program runs as, and says to delete
        // the file.
        for (const QString& part : {QStringLiteral("«%1»").arg(owner),
                                    QStringLiteral("«%1»").arg(me), QStringLiteral("Удалите")})
            EXPECT_TRUE(reason.contains(part)) << reason.toStdString();
        EXPECT_EQ(ReadFile(path), "theirs\n");
    }
    // A file of our own is the log as before.
    const QString own = dir.File(QStringLiteral("ATS_20040306.log"));
    // The counterpart in the same run as root: a file that is ours is accepted, so it is the owner
    // that decides.
    WriteFile(own, "ours\n");
    int error = 0;
    EXPECT_TRUE(files.OpenForAppend(own, &error).IsOpen());
    EXPECT_TRUE(files.AppendWholeFile(own, "more\n", TornLine::Keep).Ok());
}

} // namespace
} // namespace ostrel::test
