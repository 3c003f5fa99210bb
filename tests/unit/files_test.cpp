#include "platform/exception.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    PosixFileSystem files;
};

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

TEST_F(FilesTest, NoticesAnOpenFileThatLostItsName) {
    const QString path = dir.File(QStringLiteral("a.log"));
    int error = 0;
    ASSERT_TRUE(files.CreateNewFile(path, &error));
    FileHandle file = files.OpenForAppend(path, &error);
    EXPECT_FALSE(files.IsDeleted(file));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(files.IsDeleted(file));
}

TEST_F(FilesTest, WholeFileWritesReplaceAndFailuresNameTheFile) {
    const QString path = dir.File(QStringLiteral("copy.txt"));
    files.WriteWholeFile(path, "first, and longer\r\n");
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

TEST_F(FilesTest, CreatesOneFolderLevelOnly) {
    EXPECT_EQ(files.CreateDirectory(dir.File(QStringLiteral("one"))), 0);
    EXPECT_TRUE(files.DirectoryExists(dir.File(QStringLiteral("one"))));
    EXPECT_EQ(files.CreateDirectory(dir.File(QStringLiteral("two/three"))), ENOENT);
    EXPECT_FALSE(files.DirectoryExists(dir.File(QStringLiteral("two"))));
}

} // namespace
} // namespace ostrel::test

#include "platform/code_page.h"

namespace ostrel::test {
namespace {

TEST(CodePage1251, EveryByteComesBackAndCyrillicReadsRight) {
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    EXPECT_EQ(EncodeCp1251(DecodeCp1251(all)), all);
    EXPECT_EQ(DecodeCp1251("\xC0\xE1\xF0\xE0\xEC \xA8\xB8 \x88"), QStringLiteral("Абрам Ёё €"));
    EXPECT_EQ(EncodeCp1251(QStringLiteral("Ж 漢 \U0001F600")), QByteArray("\xC6 ? ?"));
}

} // namespace
} // namespace ostrel::test

#include <sys/stat.h>

namespace ostrel::test {
namespace {

mode_t ModeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

TEST_F(FilesTest, NewLogsCopiesAndFoldersArePrivate) {
    const mode_t previous = ::umask(0);
    int error = 0;
    const QString folder = dir.File(QStringLiteral("logs"));
    ASSERT_EQ(files.CreateDirectory(folder), 0);
    ASSERT_TRUE(files.CreateNewFile(folder + QStringLiteral("/a.log"), &error));
    files.WriteWholeFile(folder + QStringLiteral("/a.txt"), "copy");
    const QString shared = folder + QStringLiteral("/shared.txt");
    WriteFile(shared, "before");
    ::chmod(QFile::encodeName(shared).constData(), 0644);
    files.WriteWholeFile(shared, "after");
    ::umask(previous);

    EXPECT_EQ(ModeOf(folder), mode_t(0750));
    EXPECT_EQ(ModeOf(folder + QStringLiteral("/a.log")), mode_t(0640));
    EXPECT_EQ(ModeOf(folder + QStringLiteral("/a.txt")), mode_t(0640));
    EXPECT_EQ(ModeOf(shared), mode_t(0644)) << "a file that was there keeps its permissions";
}

} // namespace
} // namespace ostrel::test
