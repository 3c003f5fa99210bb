#pragma once

#include <QtGlobal>

class QProcess;

namespace ostrel {

// A started program and whatever it starts in turn, as one process group that it leads, so
// that children it leaves behind (a hung `curl` under a script) can be ended with it.
//
// Call before QProcess::start(); the group's id is then the process id.
void StartInOwnGroup(QProcess& process);
// True while any process of the group is left (a zombie not yet reaped counts).
bool GroupAlive(qint64 groupId);
// Sends `signal` to every process of the group; nothing when the group is gone.
void SignalGroup(qint64 groupId, int signal);

} // namespace ostrel
