#pragma once

#include <QString>

#include <functional>

namespace ostrel {

struct ProgramOptions;

// Where the settings file is, and the folder the defaults lie below (with its trailing '/').
struct ProgramPaths {
    QString SettingsFile;
    QString ProgramFolder;
    QString ProgramPath;  // the executable
    bool Portable = true; // beside the executable, as a program run from its own folder
};

// What the choice depends on, handed in so tests decide it.
struct PathEnvironment {
    QString Home;
    QString XdgConfigHome; // empty or relative: Home/.config
    QString XdgDataHome;   // empty or relative: Home/.local/share
    std::function<bool(const QString& folder)> Writable;
    // The folder the install puts the executable in (/usr/bin): root may write there, yet a
    // copy in it is installed, not portable.
    QString InstalledFolder;

    static PathEnvironment OfThisProcess(const QString& installedFolder);
};

// With --config, that file and its folder. Otherwise beside the executable when its folder
// holds an ostrel.ini, or when it is not the installed folder and the user may write there;
// else the user's own places: $XDG_CONFIG_HOME/ostrel/ostrel.ini, with the log folder below
// $XDG_DATA_HOME/ostrel/.
ProgramPaths ResolvePaths(const ProgramOptions& options, const QString& executable,
                          const PathEnvironment& environment);

// A service's log folder, with its trailing '/': the first of systemd's LOGS_DIRECTORY folders
// (LogsDirectory=), which headless takes for the default log folder when the settings name
// none, since the default beside the settings file lies in /etc. Empty when none is set.
QString ServiceLogFolder(const QString& logsDirectory);

// Makes the folders a first start needs (the settings file's, the log folder's parent).
void PreparePaths(const ProgramPaths& paths);

} // namespace ostrel
