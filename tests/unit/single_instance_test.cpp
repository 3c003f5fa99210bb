#include "platform/single_instance.h"
#include "support/wait.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

QString UniqueName() {
    return QStringLiteral("OstrelTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(SingleInstance, ASecondStartAsksTheFirstToRestore) {
    const QString name = UniqueName();
    int restores = 0;
    SingleInstance first(name, [&] { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);

    {
        SingleInstance second(name, [] { FAIL() << "the second start never restores"; });
        EXPECT_EQ(second.GetRole(), SingleInstance::Role::Second);
    }
    EXPECT_TRUE(WaitUntil([&] { return restores == 1; }));
}

TEST(SingleInstance, TheNameIsFreeOnceItsHolderIsGone) {
    const QString name = UniqueName();
    {
        SingleInstance first(name, {});
        ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);
    }
    SingleInstance again(name, {});
    EXPECT_EQ(again.GetRole(), SingleInstance::Role::First);
}

TEST(SingleInstance, RequestsOfAnotherUserAreIgnored) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    const QString name = UniqueName();
    int restores = 0;
    SingleInstance first(name, [&] { ++restores; });
    ASSERT_EQ(first.GetRole(), SingleInstance::Role::First);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // As "nobody": still a second instance, but the first must not obey it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        SingleInstance second(name, {});
        ::_exit(second.GetRole() == SingleInstance::Role::Second ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(WaitUntil([&] { return restores > 0; }, 300));
}

} // namespace
} // namespace ostrel::test
