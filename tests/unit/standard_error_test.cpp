/*
 * Checks, against a real open file, when a stream counts as the journal's, and how a message
 * becomes standard error lines with and without priority marks.
 */
#include "platform/standard_error.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel::test {
namespace {

TEST(StandardErrorTest, OnlyTheDeviceAndInodeOfTheStreamItselfMakeItTheJournal) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("stream"));
    WriteFile(path, "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    struct stat info {};
    ASSERT_EQ(::fstat(file.handle(), &info), 0);
    // Both numbers are written in decimal and joined by a colon; they must equal what fstat
    // reports for the descriptor.
    const QByteArray device = QByteArray::number(qulonglong(info.st_dev));
    const QByteArray inode = QByteArray::number(qulonglong(info.st_ino));
    EXPECT_TRUE(IsJournalStream(device + ':' + inode, file.handle()));
    for (const QByteArray& other :
         {device + ':' + QByteArray::number(qulonglong(info.st_ino) + 1),
          QByteArray::number(qulonglong(info.st_dev) + 1) + ':' + inode, QByteArray(), device + ':',
          ':' + inode, device + ':' + inode + ":1", QByteArray("x:y")}) {
        EXPECT_FALSE(IsJournalStream(other, file.handle())) << other.toStdString();
    }

    // With the last argument true each line carries its own <3>, while the name stands before the
    // first line only.
    EXPECT_EQ(StandardErrorLines(QStringLiteral("one\ntwo"), ReportPriority::Error, true),
              "<3>Ostrel: one\n<3>two\n");
    EXPECT_EQ(StandardErrorLines(QStringLiteral("one\ntwo"), ReportPriority::Error, false),
              "Ostrel: one\ntwo\n");
}

} // namespace
} // namespace ostrel::test
