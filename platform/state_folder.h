#pragma once

#include <QString>

namespace ostrel {

// The folder of the program's own state between runs: the service's $STATE_DIRECTORY (its
// first folder) when systemd gives one, else $XDG_STATE_HOME/ostrel (~/.local/state/ostrel).
// Read once, at the start; nothing is made on the disk.
QString ProgramStateFolder();

} // namespace ostrel
