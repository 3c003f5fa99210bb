#include "state_folder.h"

#include "user_folders.h"

namespace ostrel {

QString ProgramStateFolder() {
    // systemd joins several folders with ':'; the first is the service's own.
    const QString service = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
    if (service.startsWith(u'/'))
        return service;
    return XdgBaseFolder(qEnvironmentVariable("XDG_STATE_HOME"), HomeFolder(), "/.local/state") +
           QStringLiteral("/ostrel");
}

} // namespace ostrel
