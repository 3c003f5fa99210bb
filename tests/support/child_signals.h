#pragma once

#include "support/wait.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace ostrel::test {

// Starts `process`'s program with SIGINT and SIGHUP at their default action, as a terminal
// would. Run from the background of a script (two suites at once), a test inherits them
// ignored, and the program keeps an ignore it was started with, as nohup wants: a test that
// ends it by one of them would wait for nothing.
inline void WithDefaultSignals(QProcess& process) {
    process.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
    });
}

// Sends `signal` to `process` and waits for its end; true when it ended. The thread sanitizer
// runs a program's handlers only at points of its own, and now and then one is never run
// (about one run in a thousand of a headless test under load; never in the other builds, which
// keep the plain test): there the signal goes again after a while, so that a red run says
// something about the program.
inline bool SignalAndWait(QProcess& process, int signal, int timeoutMs = Patience()) {
    const auto id = pid_t(process.processId());
    // A process id of 0 would signal the test's own process group.
    if (id <= 0)
        return false;
    ::kill(id, signal);
#if defined(__SANITIZE_THREAD__)
    QDeadlineTimer deadline(timeoutMs);
    while (!process.waitForFinished(std::min(Scaled(15000), int(deadline.remainingTime())))) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return process.state() == QProcess::NotRunning;
        ::kill(id, signal);
    }
    return true;
#else
    return process.waitForFinished(timeoutMs);
#endif
}

} // namespace ostrel::test
