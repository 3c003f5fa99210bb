#pragma once

#include <QProcess>

#include <csignal>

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

} // namespace ostrel::test
