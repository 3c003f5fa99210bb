#include "process_group.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace ostrel {

void StartInOwnGroup(QProcess& process) {
    // In the child between fork and exec: only async-signal-safe calls here.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

bool GroupAlive(qint64 groupId) {
    if (groupId <= 0)
        return false;
    return ::kill(-pid_t(groupId), 0) == 0 || errno == EPERM;
}

void SignalGroup(qint64 groupId, int signal) {
    // A group id of 0 or less would signal our own group or everyone.
    if (groupId > 0)
        ::kill(-pid_t(groupId), signal);
}

} // namespace ostrel
