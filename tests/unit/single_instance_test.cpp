/*
 * Checks the guard that lets one copy of the program run per folder and name. The first holder
 * gets the role First; a later one becomes Second and makes the first run its restore callback;
 * where no guard can be set up the role is Unguarded. The tests build guards side by side in one
 * process, and fork only where another user is needed. A guard is held for the lifetime of its
 * object, so the scopes and the order of declarations decide who holds it. The last test covers
 * the choice of the folder the guard can live in.
 */
#include "platform/single_instance.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// Guards meet only when folder and name both match, so the tests can share this name while each
// has its own temporary folder.
const QString Name = QStringLiteral("ostrel");

TEST(SingleInstance, ASecondStartAsksTheFirstToRestore) {
    TempDir folder;
    // Declared before the guard whose callback refers to it, so that it outlives the guard.
    int restores = 0;
    SingleInstance first(folder.Path(), Name, [&] { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    EXPECT_EQ(first.Problem(), QString());

    {
        SingleInstance second(folder.Path(), Name,
                              [] { FAIL() << "the second start never restores"; });
        EXPECT_EQ(second.GetRole(), SingleInstance::Role::Second);
    }
    // The callback need not have run when the second constructor returns, so the test waits for
    // the count.
    EXPECT_TRUE(WaitUntil([&] { return restores == 1; }));

    // Another name in the same folder is another guard (headless copies of other settings).
    SingleInstance other(folder.Path(), QStringLiteral("ostrel-headless-1"), {});
    // The guard named "ostrel" is still held at this point, so two holders exist in one folder.
    EXPECT_EQ(other.GetRole(), SingleInstance::Role::First);
}

TEST(SingleInstance, TheGuardIsFreeOnceItsHolderIsGone) {
    TempDir folder;
    {
        SingleInstance first(folder.Path(), Name, [] {});
        ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    }
    // The inner scope has destroyed the first guard, which must have given up its hold by then.
    SingleInstance again(folder.Path(), Name, {});
    EXPECT_EQ(again.GetRole(), SingleInstance::Role::First);
}

TEST(SingleInstance, AHolderThatCrashedLeavesNothingInTheWay) {
    TempDir folder;
    // What a killed holder leaves: its lock file and a socket nobody listens on.
    WriteFile(folder.File(Name + QStringLiteral(".lock")), "");
    // The socket call takes raw bytes, so the path is turned into the encoding used for file
    // names.
    const QByteArray socketPath = QFile::encodeName(folder.File(Name + QStringLiteral(".socket")));
    // The zeroed struct supplies the zero byte that ends the copied path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file, and closing the descriptor does not remove it. As listen
    // was never called, a connection to it is refused.
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    int restores = 0;
    SingleInstance first(folder.Path(), Name, [&] { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    EXPECT_EQ(first.Problem(), QString());
    // The role alone would not show that the stale socket was replaced: a restore request has to
    // get through as well.
    SingleInstance second(folder.Path(), Name, {});
    EXPECT_EQ(second.GetRole(), SingleInstance::Role::Second);
    EXPECT_TRUE(WaitUntil([&] { return restores == 1; }));
}

TEST(SingleInstance, WithoutAUsableFolderItRunsUnguardedAndSaysWhy) {
    TempDir folder;
    const QString missing = folder.File(QStringLiteral("missing"));
    for (const QString& place : {QString(), missing}) {
        SingleInstance guard(place, Name, [] {});
        EXPECT_EQ(guard.GetRole(), SingleInstance::Role::Unguarded) << place.toStdString();
        EXPECT_FALSE(guard.Problem().isEmpty());
        // An empty place is contained in any text, so this check has effect for the missing folder
        // only.
        EXPECT_TRUE(guard.Problem().contains(place)) << guard.Problem().toStdString();
    }
}

TEST(SingleInstance, AnotherUserCanNeitherTakeNorSignalIt) {
    // Changing to another user id needs root, so the test is skipped for ordinary users.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    TempDir folder;
    int restores = 0;
    SingleInstance first(folder.Path(), Name, [&] { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child holds a copy of the first guard. It leaves through _exit, which runs no
    // destructors and no test code, so that copy can't clean up what the parent still uses. The
    // group is changed first, because the right to do so goes with the user id.
    if (child == 0) {
        // As "nobody" in this user's folder: no guard to take and nobody to ask.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        SingleInstance second(folder.Path(), Name, {});
        ::_exit(second.GetRole() == SingleInstance::Role::Unguarded ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // 0 means the child was Unguarded, 1 that it got another role, and 2 that it could not change
    // its user.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(WaitUntil([&] { return restores > 0; }, 300));
}

// Sets a variable for the test's length and puts the old value back.
class ScopedVariable {
public:
    // The old state is read in the initialisers, before the body overwrites it. The name is kept
    // as a pointer, so it must outlive the object, as a literal does.
    ScopedVariable(const char* name, const QByteArray& value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        // A variable that was unset is removed again rather than left behind empty.
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

TEST(SingleInstance, TheRuntimeFolderMustBeTheUsersAlone) {
    TempDir dir;
    // The fallback for an unfit folder lands in the temporary folder: keep that one ours too.
    ScopedVariable temp("TMPDIR", QFile::encodeName(dir.Path()));
    const QString own = dir.File(QStringLiteral("own"));
    const QString open = dir.File(QStringLiteral("open"));
    // This folder gets mode 700 and the next one 755: reading and entering by others is enough to
    // make a folder unfit.
    ASSERT_TRUE(QDir().mkdir(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkdir(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::ExeOther));
    {
        ScopedVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(own));
        EXPECT_EQ(PrivateRuntimeFolder(), own);
    }
    {
        ScopedVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(open));
        const QString chosen = PrivateRuntimeFolder();
        EXPECT_NE(chosen, open);
        // Either no folder is offered or the fallback is used, which must lie below the TMPDIR set
        // above.
        EXPECT_TRUE(chosen.isEmpty() || chosen.startsWith(dir.Path())) << chosen.toStdString();
    }
}

} // namespace
} // namespace ostrel::test
