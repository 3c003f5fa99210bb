/*
 * Checks what ReplaceFile clears away beside the file it writes: temporary files left by an
 * earlier writer that died. A folder is filled with entries that fit the pattern of such a
 * leftover or miss it by one trait, each given an age, and after the writes the whole listing is
 * compared with what should remain. A second test, which needs root, does the same for a leftover
 * owned by another user.
 */
#include "platform/whole_file.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

constexpr uid_t NobodyId = 65534;
constexpr time_t Minute = 60;

// The folder's entries in order, one a line.
std::string Entries(const QString& folder) {
    // Hidden is needed because leftovers begin with a dot, and System because a pipe is not listed
    // otherwise.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    // Sorted again as plain strings, so the order matches that of a QStringList sorted in the
    // test, whatever order QDir uses.
    entries.sort();
    return entries.join(u'\n').toStdString();
}

// Sets the time of the entry itself, never of what a link at it leads to.
void SetAge(const QString& path, time_t age) {
    const timespec then{std::time(nullptr) - age, 0};
    const timespec times[2] = {then, then};
    // A failing ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

// A writer killed before its rename leaves its temporary file: the next write of the same
// file removes it, and only what is surely such a leftover.
TEST(ReplaceFile, RemovesItsOwnLeftoversOfACrashAndNothingElse) {
    TempDir dir;
    // 54 characters, longer than the 40 that a temporary file's name takes over from its target.
    const QString longName = QString(50, u'n') + QStringLiteral(".ini");
    enum Kind { Regular, Link, Pipe, Folder };
    struct Case {
        const char* Name;
        QString Entry;
        time_t Age;
        bool Removed;
        Kind Is = Regular;
    };
    // A leftover is a dot, the target's name, another dot, one to ten lower-case letters or
    // digits, and a tilde. Ten times z is removed and eleven times z is kept. Age decides as well:
    // five minutes may be a writer still at work, eleven minutes is a leftover. The last three
    // entries have a fitting name and age, and stay only because they are not regular files.
    const Case cases[] = {
        {"an old leftover", QStringLiteral(".ostrel.ini.k3j5h2x9q~"), 11 * Minute, true},
        {"the shortest random part", QStringLiteral(".ostrel.ini.0~"), 60 * Minute, true},
        {"the longest random part", QStringLiteral(".ostrel.ini.zzzzzzzzzz~"), 11 * Minute, true},
        {"the shortened stem of a long name", u'.' + longName.left(40) + QStringLiteral(".a1~"),
         11 * Minute, true},
        {"a writer at work", QStringLiteral(".ostrel.ini.young1~"), 5 * Minute, false},
        {"no tilde", QStringLiteral(".ostrel.ini.k3j5h2"), 11 * Minute, false},
        {"no dot in front", QStringLiteral("ostrel.ini.k3j5h2~"), 11 * Minute, false},
        {"no random part", QStringLiteral(".ostrel.ini.~"), 11 * Minute, false},
        {"no random part nor dot", QStringLiteral(".ostrel.ini~"), 11 * Minute, false},
        {"capitals", QStringLiteral(".ostrel.ini.K3J5~"), 11 * Minute, false},
        {"a dash", QStringLiteral(".ostrel.ini.k3-5~"), 11 * Minute, false},
        {"a random part too long", QStringLiteral(".ostrel.ini.zzzzzzzzzzz~"), 11 * Minute, false},
        {"something after it", QStringLiteral(".ostrel.ini.k3j5~.bak"), 11 * Minute, false},
        {"another file's leftover", QStringLiteral(".other.ini.k3j5~"), 11 * Minute, false},
        {"the user's own backup", QStringLiteral("ostrel.ini~"), 11 * Minute, false},
        {"a link", QStringLiteral(".ostrel.ini.link1~"), 11 * Minute, false, Link},
        {"a pipe", QStringLiteral(".ostrel.ini.pipe1~"), 11 * Minute, false, Pipe},
        {"a folder", QStringLiteral(".ostrel.ini.dir1~"), 11 * Minute, false, Folder},
    };
    const QString folder = dir.File(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // What the link leads to is old and ours, and must stay.
    const QString target = dir.File(QStringLiteral("target"));
    WriteFile(target, "kept");
    SetAge(target, 60 * Minute);
    QStringList kept;
    for (const Case& c : cases) {
        const QString path = folder + u'/' + c.Entry;
        const QByteArray name = QFile::encodeName(path);
        switch (c.Is) {
        case Regular:
            WriteFile(path, "half a settings file");
            break;
        case Link:
            ASSERT_TRUE(QFile::link(target, path));
            break;
        case Pipe:
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
            break;
        case Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        }
        // Done after the entry is made, since creating or writing it sets its time to now and
        // would make every entry look young.
        SetAge(path, c.Age);
        if (!c.Removed)
            kept << c.Entry;
    }

    // Each write clears only the leftovers of its own target, so the entry with the shortened stem
    // needs the write of the long name.
    for (const QString& file : {QStringLiteral("ostrel.ini"), longName}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(ReplaceFile(folder + u'/' + file, "[Log]\n", {}).Ok());
        kept << file;
    }

    kept.sort();
    // One comparison of the full listing shows that the leftovers are gone, the rest is untouched,
    // and the writes left no temporary files of their own.
    EXPECT_EQ(Entries(folder), kept.join(u'\n').toStdString());
    EXPECT_EQ(ReadFile(target), "kept");
}

TEST(ReplaceFile, LeavesTheLeftoversOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    TempDir dir;
    const QString path = dir.File(QStringLiteral("ostrel.ini"));
    const QString theirs = dir.File(QStringLiteral(".ostrel.ini.k3j5h2~"));
    WriteFile(theirs, "another user's half-written file");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), NobodyId, NobodyId), 0);
    // Name and age now both fit a leftover, so the owner is the only thing that can keep it from
    // being removed.
    SetAge(theirs, 60 * Minute);

    ASSERT_TRUE(ReplaceFile(path, "[Log]\n", {}).Ok());

    EXPECT_EQ(Entries(dir.Path()), ".ostrel.ini.k3j5h2~\nostrel.ini");
}

} // namespace
} // namespace ostrel::test
