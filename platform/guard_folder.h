#pragma once

#include <QString>

namespace ostrel {

// Where this user's one-copy guards live.
struct GuardFolder {
    QString Folder;  // empty when there is none
    QString Problem; // why there is none
};

// `runtimeFolder` (XDG_RUNTIME_DIR) when it is a real folder of the user's own that nobody
// else may enter (mode 0700, not a link); otherwise `ownFolder`, made if need be and held to
// the same rules, so that folders other users can create (Qt's fallback in the temporary
// folder) never decide the guard.
GuardFolder ChooseGuardFolder(const QString& runtimeFolder, const QString& ownFolder);

// The same for this process: XDG_RUNTIME_DIR, else "ostrel" in the user's cache folder.
GuardFolder PrivateRuntimeFolder();

} // namespace ostrel
