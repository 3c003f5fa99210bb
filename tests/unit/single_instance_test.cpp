/*
 * Checks the guard that lets one copy run per folder and name, and the choice of the folder it
 * lives in. The constructor settles the role: First holds the lock and listens on a socket, Second
 * has found it held and asked the holder to restore, and Unguarded could not use the folder and
 * says why in Problem(). ChooseGuardFolder supplies the folder, taking the runtime one only if it
 * is a private directory of this user and otherwise the user's own. Requests reach the holder's
 * callback some time later, so the tests wait for them.
 */
#include "platform/single_instance.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

const QString Name = QStringLiteral("ostrel");

TEST(SingleInstance, ASecondStartAsksTheFirstToRestore) {
    TempDir folder;
    // Declared before the guard, so it is destroyed after it and the callback never refers to a
    // dead counter.
    int restores = 0;
    SingleInstance first(folder.Path(), Name, [&](const QString&) { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    EXPECT_EQ(first.Problem(), QString());

    {
        SingleInstance second(folder.Path(), Name,
                              [](const QString&) { FAIL() << "the second start never restores"; });
        EXPECT_EQ(second.GetRole(), SingleInstance::Role::Second);
    }
    // The second copy is already destroyed here, so its request must have left it in the
    // constructor and must outlive it.
    EXPECT_TRUE(WaitUntil([&] { return restores == 1; }));

    // Another name in the same folder is another guard (headless copies of other settings).
    SingleInstance other(folder.Path(), QStringLiteral("ostrel-headless-1"), {});
    EXPECT_EQ(other.GetRole(), SingleInstance::Role::First);
}

// Each side learns the other's settings file; a request of the code alone (an older copy's)
// still restores, naming nobody.
TEST(SingleInstance, TheHolderAndTheSecondStartNameEachOther) {
    TempDir folder;
    QStringList requesters;
    const QString holder = QStringLiteral("/home/ivan/Ostrel ATS/ostrel.ini");
    SingleInstance first(
        folder.Path(), Name, [&](const QString& requester) { requesters << requester; }, holder);
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    // The holder has no other copy to name, so the answer is empty; only a second start gets a
    // path here.
    EXPECT_EQ(first.Holder(), QString());

    const QString other = QStringLiteral("/tmp/другой.ini");
    {
        SingleInstance second(folder.Path(), Name, {}, other);
        EXPECT_EQ(second.GetRole(), SingleInstance::Role::Second);
        // Known as soon as the constructor returns, with no waiting, unlike the request on the
        // holder's side.
        EXPECT_EQ(second.Holder(), holder);
    }
    ASSERT_TRUE(WaitUntil([&] { return requesters.size() == 1; }));
    EXPECT_EQ(requesters, QStringList{other});

    const QByteArray socketPath = QFile::encodeName(folder.File(Name + QStringLiteral(".socket")));
    // Zeroed first, because the copy below brings no terminating null of its own.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    const int older = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(older, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The request is these four bytes in the machine's own byte order with no path after them, so
    // the holder restores but is given an empty name.
    const std::uint32_t code = 32885;
    ASSERT_EQ(::send(older, &code, sizeof code, 0), ssize_t(sizeof code));
    ::close(older);
    ASSERT_TRUE(WaitUntil([&] { return requesters.size() == 2; }));
    EXPECT_EQ(requesters.last(), QString());
}

TEST(SingleInstance, TheGuardIsFreeOnceItsHolderIsGone) {
    TempDir folder;
    {
        SingleInstance first(folder.Path(), Name, [](const QString&) {});
        ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    }
    // The file names are the same as before, so this succeeds only if the destructor above let go
    // of the lock.
    SingleInstance again(folder.Path(), Name, {});
    EXPECT_EQ(again.GetRole(), SingleInstance::Role::First);
}

TEST(SingleInstance, AHolderThatCrashedLeavesNothingInTheWay) {
    TempDir folder;
    // What a killed holder leaves: its lock file and a socket nobody listens on.
    WriteFile(folder.File(Name + QStringLiteral(".lock")), "");
    const QByteArray socketPath = QFile::encodeName(folder.File(Name + QStringLiteral(".socket")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    // Binding creates the socket's file and closing the descriptor does not remove it. A new
    // holder therefore meets a name that is already taken, and has to clear it before it can
    // listen there.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    int restores = 0;
    SingleInstance first(folder.Path(), Name, [&](const QString&) { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    EXPECT_EQ(first.Problem(), QString());
    // Being refused and heard shows that the new holder listens on a working socket under the old
    // name, not just that it got the lock.
    SingleInstance second(folder.Path(), Name, {});
    EXPECT_EQ(second.GetRole(), SingleInstance::Role::Second);
    EXPECT_TRUE(WaitUntil([&] { return restores == 1; }));
}

TEST(SingleInstance, WithoutAUsableFolderItRunsUnguardedAndSaysWhy) {
    TempDir folder;
    const QString missing = folder.File(QStringLiteral("missing"));
    for (const QString& place : {QString(), missing}) {
        SingleInstance guard(place, Name, [](const QString&) {});
        EXPECT_EQ(guard.GetRole(), SingleInstance::Role::Unguarded) << place.toStdString();
        EXPECT_FALSE(guard.Problem().isEmpty());
        EXPECT_TRUE(guard.Problem().contains(place)) << guard.Problem().toStdString();
    }
}

TEST(SingleInstance, AnotherUserCanNeitherTakeNorSignalIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    TempDir folder;
    int restores = 0;
    SingleInstance first(folder.Path(), Name, [&](const QString&) { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child leaves through _exit, so it runs neither exit handlers nor destructors of objects
    // copied from the parent, "first" among them. The group is changed before the user, since
    // after giving up root it could no longer be. Exit code 2 means the change failed, 1 a wrong
    // role, 0 success.
    if (child == 0) {
        // As "nobody" in this user's folder: no guard to take and nobody to ask.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        SingleInstance second(folder.Path(), Name, {});
        ::_exit(second.GetRole() == SingleInstance::Role::Unguarded ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A check that nothing happens, so it runs for the whole time given before it passes.
    EXPECT_FALSE(WaitUntil([&] { return restores > 0; }, 300));
}

// Uses lstat so that a link is judged as a link and not by the folder it points to. The mask keeps
// the setuid, setgid and sticky bits too, so exactly 0700 passes.
bool PrivateFolderOfOurs(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

void MakeFolder(const QString& path, mode_t mode, uid_t owner) {
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkdir(name.constData(), mode), 0);
    // mkdir cuts the mode by the umask: with 022, 0777 would become 0755. Setting it again gives
    // exactly the mode asked for.
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
    ASSERT_EQ(::chown(name.constData(), owner, owner), 0);
}

// The user id customarily given to "nobody" on Linux; the tests need an owner other than the one
// running them.
constexpr uid_t Nobody = 65534;

// What may stand at the runtime folder's name; anything but a 0700 folder of ours sends the
// guard to the user's own folder.
TEST(GuardFolderTest, OnlyARuntimeFolderOfOursAloneIsUsed) {
    TempDir dir;
    // Neither "cache" nor "ostrel" exists yet, so the fallback has to make the parent folder as
    // well.
    const QString own = dir.File(QStringLiteral("cache/ostrel"));
    const QString runtime = dir.File(QStringLiteral("run"));
    MakeFolder(runtime, 0700, ::geteuid());
    EXPECT_EQ(ChooseGuardFolder(runtime, own).Folder, runtime);
    EXPECT_FALSE(QFile::exists(own)) << "made only when needed";

    struct Unfit {
        const char* Name;
        // Left empty for "unset", where the path itself stays empty; for "missing" it is a
        // function that does nothing, so a path is given but nothing stands there.
        std::function<void(const QString&)> Make;
        bool NeedsRoot;
    };
    const std::vector<Unfit> unfit = {
        {"unset", {}, false},
        {"missing", [](const QString&) {}, false},
        {"open to all", [](const QString& path) { MakeFolder(path, 0777, ::geteuid()); }, false},
        {"readable by all", [](const QString& path) { MakeFolder(path, 0755, ::geteuid()); },
         false},
        {"a link to ours",
         [&runtime](const QString& path) { ASSERT_TRUE(QFile::link(runtime, path)); }, false},
        {"a file", [](const QString& path) { WriteFile(path, ""); }, false},
        {"another user's", [](const QString& path) { MakeFolder(path, 0700, Nobody); }, true},
        {"another user's, open", [](const QString& path) { MakeFolder(path, 0777, Nobody); }, true},
    };
    // Numbers the paths, so that no case runs into what another left. The fallback folder is
    // shared by all of them: the first case has it made, the later ones find it there.
    int made = 0;
    for (const Unfit& kind : unfit) {
        SCOPED_TRACE(kind.Name);
        if (kind.NeedsRoot && ::geteuid() != 0) {
            std::printf("skipped \"%s\": needs root to make a folder another user owns\n",
                        kind.Name);
            continue;
        }
        QString path;
        if (kind.Make) {
            path = dir.File(QStringLiteral("unfit-%1").arg(++made));
            kind.Make(path);
        }
        const GuardFolder chosen = ChooseGuardFolder(path, own);
        EXPECT_EQ(chosen.Folder, own);
        // Falling back is a normal outcome and is not reported as a problem.
        EXPECT_EQ(chosen.Problem, QString());
        EXPECT_TRUE(PrivateFolderOfOurs(own));
    }
}

TEST(GuardFolderTest, TheUsersOwnFolderIsHeldToTheSameRules) {
    TempDir dir;
    // Never made, so each choice below has to turn to the user's own folder.
    const QString runtime = dir.File(QStringLiteral("missing"));
    {
        // Ours but opened up: closed again.
        const QString own = dir.File(QStringLiteral("opened"));
        // Mode 0755 rules out a runtime folder, but the user's own is repaired to 0700 and used.
        MakeFolder(own, 0755, ::geteuid());
        EXPECT_EQ(ChooseGuardFolder(runtime, own).Folder, own);
        EXPECT_TRUE(PrivateFolderOfOurs(own));
    }
    const QString target = dir.File(QStringLiteral("target"));
    MakeFolder(target, 0700, ::geteuid());
    const QString link = dir.File(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    // Cases that are refused and not repaired: a link, even to a fit folder of ours, and a folder
    // that another user owns.
    QStringList refused = {link};
    if (::geteuid() == 0) {
        const QString foreign = dir.File(QStringLiteral("foreign"));
        MakeFolder(foreign, 0700, Nobody);
        refused << foreign;
    }
    for (const QString& own : refused) {
        const GuardFolder chosen = ChooseGuardFolder(runtime, own);
        // With both places unfit the folder is empty and the text names the two paths, so the user
        // can see what to put right.
        EXPECT_EQ(chosen.Folder, QString()) << own.toStdString();
        EXPECT_TRUE(chosen.Problem.contains(runtime) && chosen.Problem.contains(own))
            << chosen.Problem.toStdString();

        // The guard takes the choice as it is and passes its explanation on unchanged.
        SingleInstance guard(chosen, Name, {});
        EXPECT_EQ(guard.GetRole(), SingleInstance::Role::Unguarded);
        EXPECT_EQ(guard.Problem(), chosen.Problem);
    }
}

// Another user who made the runtime folder first (as Qt's fallback in the temporary folder
// lets anyone do) no longer switches the guard off: a second start is still refused.
TEST(GuardFolderTest, AnotherUsersRuntimeFolderLeavesTheGuardInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder another user owns";
    TempDir dir;
    const QString taken = dir.File(QStringLiteral("runtime-taken"));
    MakeFolder(taken, 0777, Nobody);
    const QString own = dir.File(QStringLiteral("cache/ostrel"));
    // Each start chooses the folder for itself, and both must arrive at the same one; with
    // different folders both would be First.
    SingleInstance first(ChooseGuardFolder(taken, own), Name, {});
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First) << first.Problem().toStdString();
    SingleInstance second(ChooseGuardFolder(taken, own), Name, {});
    EXPECT_EQ(second.GetRole(), SingleInstance::Role::Second);
    // The folder that was passed over must stay empty: no lock file or socket may be left in it.
    EXPECT_EQ(QDir(taken).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

} // namespace
} // namespace ostrel::test
