#pragma once

#include "support/temp_dir.h"

#include <QProcess>
#include <QString>

namespace ostrel::test {

// A bus daemon of the test's own, with no service files, so nothing is started on demand.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Why there is no bus; empty once it answers at Address().
    QString Problem() const { return FProblem; }
    QString Address() const { return FAddress; }
    // Stops or continues the daemon, as a hung desktop session would leave it.
    void Pause(bool paused) const;

private:
    TempDir FDir;
    QProcess FDaemon;
    QString FAddress;
    QString FProblem;
};

} // namespace ostrel::test
