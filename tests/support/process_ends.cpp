#include "process_ends.h"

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
        if (::kill(orphan, 0) == 0)
            ended = false;
    }
    return ended && group > 0 && ::kill(-group, 0) == -1 && errno == ESRCH;
}

} // namespace ostrel::test
