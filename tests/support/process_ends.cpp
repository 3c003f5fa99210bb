/*
 * Tells whether the processes that a test's scripts left behind are gone, by sending them signal
 * 0. The stubborn script logs its ids to files in a folder, StubbornRunsIn() reads them back, and
 * the waiting AllEnded() repeats the single check for each group. AdoptOrphans() has to come
 * before the orphans arise, or they cannot be reaped here.
 */
#include "process_ends.h"

#include "support/temp_dir.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace ostrel::test {

bool AdoptOrphans() {
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

QList<pid_t> ProcessIds(const QByteArray& lines) {
    QList<pid_t> ids;
    for (const QByteArray& line : lines.split('\n')) {
        bool number = false;
        const int id = line.trimmed().toInt(&number);
        // Ids of 0 and below are dropped because kill() would take them for process groups.
        // "12\n0\nx\n" yields just 12.
        if (number && id > 0)
            ids << pid_t(id);
    }
    return ids;
}

bool AllEnded(const QList<pid_t>& orphans, pid_t group) {
    bool ended = true;
    for (const pid_t orphan : orphans) {
        int status = 0;
        ::waitpid(orphan, &status, WNOHANG);
        // A zombie still answers signal 0, so the waitpid() above has to come first. The loop goes
        // on after a live process, so that the others are still reaped.
        if (::kill(orphan, 0) == 0)
            ended = false;
    }
    // A negative id addresses the whole group. Only ESRCH proves it empty, since a refusal for
    // lack of permission means that a process is still there.
    return ended && group > 0 && ::kill(-group, 0) == -1 && errno == ESRCH;
}

QString StubbornCommand(const TempDir& dir) {
    const QString script = dir.File(QStringLiteral("stubborn"));
    // An ignored signal stays ignored in the programs a shell starts, so one trap covers both
    // sleeps. The argument ends in a slash, which makes "$1children" a path inside the folder.
    WriteFile(script, "#!/bin/sh\n"
                      "trap '' TERM\n"
                      "sleep 1000 & echo $! >> \"$1children\"\n"
                      "sleep 1000 & echo $! >> \"$1children\"\n"
                      "echo $$ >> \"$1group\"\n"
                      "wait\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QStringLiteral("\"%1\" \"%2/\"").arg(script, dir.Path());
}

StubbornRuns StubbornRunsIn(const TempDir& dir) {
    return {ProcessIds(ReadFile(dir.File(QStringLiteral("group")))),
            ProcessIds(ReadFile(dir.File(QStringLiteral("children"))))};
}

bool AllEnded(const StubbornRuns& runs, int timeoutMs) {
    return WaitUntil(
        [&] {
            // With no groups this is true at once, so the runs must be read after the script has
            // written them.
            for (const pid_t group : runs.Groups)
                if (!AllEnded(runs.Children, group))
                    return false;
            return true;
        },
        timeoutMs);
}

} // namespace ostrel::test
