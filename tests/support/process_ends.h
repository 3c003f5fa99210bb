#pragma once

#include "support/wait.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace ostrel::test {

class TempDir;

// Makes this process the reaper of its descendants' orphans, so that a test sees them end:
// where the init process never reaps (some containers), they would stay as zombies.
bool AdoptOrphans();

// The process ids a script wrote, one a line.
QList<pid_t> ProcessIds(const QByteArray& lines);

// True once none of `orphans` is left (each reaped if it became ours) and no process of the
// group `group` is left either. Never reaps anything else, so QProcess keeps its children.
bool AllEnded(const QList<pid_t>& orphans, pid_t group);

// The command line of a script in `dir` that acts as a hung `curl` or `mail` under a script:
// it ignores the request to end, as do the two children it waits on. Each run appends their
// process ids to `dir`'s "children", then its own to its "group".
QString StubbornCommand(const TempDir& dir);

// What the runs of StubbornCommand(dir) wrote.
struct StubbornRuns {
    QList<pid_t> Groups;
    QList<pid_t> Children;
};
StubbornRuns StubbornRunsIn(const TempDir& dir);

// Waits until no group of `runs` has a process left, nor any child they started.
bool AllEnded(const StubbornRuns& runs, int timeoutMs = Patience());

} // namespace ostrel::test
