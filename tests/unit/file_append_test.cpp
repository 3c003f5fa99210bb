/*
 * Tests appending a block of bytes to a file as one step that either succeeds whole or leaves the
 * file as it was. The cases cover creation and growth, names that hold something other than a
 * plain file, and a disk that runs full midway. Failures come back as an errno value with a
 * readable reason.
 */
#include "platform/file_append.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace ostrel::test {
namespace {

TEST(AppendWhole, AddsAtTheEndAndCreatesAMissingFile) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("copy.txt"));
    ASSERT_TRUE(AppendWhole(path, "morning\r\n", 0640).Ok());
    // Adding nothing succeeds and leaves the content alone.
    ASSERT_TRUE(AppendWhole(path, "", 0640).Ok());
    ASSERT_TRUE(AppendWhole(path, "evening\r\n", 0640).Ok());
    EXPECT_EQ(ReadFile(path), "morning\r\nevening\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Checks just the bits for others, which 0640 leaves clear under any umask.
    EXPECT_EQ(info.st_mode & 0007, 0u) << "a new copy is for its owner and group";
}

TEST(AppendWhole, RefusesWhatIsNoPlainFileAndTouchesNothing) {
    TempDir dir;
    const QString target = dir.File(QStringLiteral("someone-elses.txt"));
    WriteFile(target, "theirs\n");
    const QString link = dir.File(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString folder = dir.File(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString pipe = dir.File(QStringLiteral("pipe.txt"));
    // Opening a pipe for writing normally blocks until a reader comes, so a plain open would hang
    // the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QString Path;
        int Error;
    };
    // Each kind of obstacle has its own error, so a caller can tell a link from a folder or a
    // missing path.
    for (const Case& c : {Case{link, ELOOP}, Case{folder, EISDIR},
                          Case{pipe, EINVAL} /* no reader: refused, not waited on */,
                          Case{dir.File(QStringLiteral("no/such/folder.txt")), ENOENT}}) {
        SCOPED_TRACE(c.Path.toStdString());
        const ReplaceResult result = AppendWhole(c.Path, "line\r\n", 0640);
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_FALSE(result.Reason.isEmpty());
    }
    // The link's target is unchanged, so the append did not follow the link.
    EXPECT_EQ(ReadFile(target), "theirs\n");
}

TEST(AppendWhole, OnAFullDiskTheFileKeepsWhatItHeld) {
    TempDir dir;
    SmallDisk disk(dir.File(QStringLiteral("disk")), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString path = disk.Path() + QStringLiteral("/copy.txt");
    // Ends inside its block: a small addition fits there, a large one needs new blocks.
    ASSERT_TRUE(AppendWhole(path, "the morning\r\n", 0640).Ok());
    disk.Fill();
    // 256 KiB cannot fit in the space left in the file's last block, so the write fails after it
    // may have begun; the part already added must be gone again.
    const ReplaceResult refused = AppendWhole(path, QByteArray(256 * 1024, 'x'), 0640);
    EXPECT_EQ(refused.Error, ENOSPC);
    EXPECT_EQ(ReadFile(path), "the morning\r\n");
    disk.Free();
    ASSERT_TRUE(AppendWhole(path, "the evening\r\n", 0640).Ok());
    EXPECT_EQ(ReadFile(path), "the morning\r\nthe evening\r\n");
}

} // namespace
} // namespace ostrel::test
