#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace ostrel::test {

// Makes this process the reaper of its descendants' orphans, so that a test sees them end:
// where the init process never reaps (some containers), they would stay as zombies.
bool AdoptOrphans();

// The process ids a script wrote, one a line.
QList<pid_t> ProcessIds(const QByteArray& lines);

// True once none of `orphans` is left (each reaped if it became ours) and no process of the
// group `group` is left either. Never reaps anything else, so QProcess keeps its children.
bool AllEnded(const QList<pid_t>& orphans, pid_t group);

} // namespace ostrel::test
