/*
 * Works out where the settings file and the default folder lie, from the options, the executable's
 * path and an environment passed in as values. ResolvePaths only queries the file system;
 * PreparePaths creates the chosen folders afterwards. A settings file named in the options wins,
 * then the executable's own folder, then the user's folders.
 */
#include "program_paths.h"

#include "app/options.h"
#include "engine/log_names.h"
#include "platform/user_folders.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace ostrel {

namespace {

// Also through a link (a merged /usr makes /bin and /usr/bin one folder).
bool SameFolder(const QString& one, const QString& other) {
    // An unset folder matches nothing; two empty strings would otherwise compare equal below.
    if (one.isEmpty() || other.isEmpty())
        return false;
    if (QDir::cleanPath(one) == QDir::cleanPath(other))
        return true;
    const QString canonical = QFileInfo(one).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so without the first test two
    // missing folders would count as one.
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

} // namespace

PathEnvironment PathEnvironment::OfThisProcess(const QString& installedFolder) {
    PathEnvironment environment;
    environment.InstalledFolder = installedFolder;
    environment.Home = HomeFolder();
    environment.XdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    environment.XdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    environment.Writable = [](const QString& folder) {
        return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    };
    return environment;
}

ProgramPaths ResolvePaths(const ProgramOptions& options, const QString& executable,
                          const PathEnvironment& environment) {
    ProgramPaths paths;
    paths.ProgramPath = executable;
    const QString iniName = QString::fromLatin1(IniFileName);
    if (!options.ConfigFile.isEmpty()) {
        const QFileInfo config(options.ConfigFile);
        // A relative name is taken from the current directory: my.ini given in /home/u becomes
        // /home/u/my.ini, with /home/u/ as the folder.
        paths.SettingsFile = config.absoluteFilePath();
        paths.ProgramFolder = config.absolutePath() + u'/';
        return paths;
    }
    const QString folder = QFileInfo(executable).absolutePath();
    const bool installed = SameFolder(folder, environment.InstalledFolder);
    // An ini already there wins even in the installed folder. Writable is asked only when there is
    // none and the folder is not the installed one, so root running /usr/bin/ostrel without an ini
    // goes on to the user's folders.
    if (QFileInfo::exists(folder + u'/' + iniName) ||
        (!installed && environment.Writable(folder))) {
        paths.ProgramFolder = folder + u'/';
        paths.SettingsFile = paths.ProgramFolder + iniName;
        return paths;
    }
    // Installed, or in a folder the user may not write: the user's own places, as desktop
    // programs keep them.
    const auto base = [&environment](const QString& xdg, const char* fallback) {
        return XdgBaseFolder(xdg, environment.Home, fallback);
    };
    paths.Portable = false;
    paths.SettingsFile =
        base(environment.XdgConfigHome, "/.config") + QStringLiteral("/ostrel/") + iniName;
    paths.ProgramFolder =
        base(environment.XdgDataHome, "/.local/share") + QStringLiteral("/ostrel/");
    return paths;
}

QString ServiceLogFolder(const QString& logsDirectory) {
    // "/var/log/a:/var/log/b" gives "/var/log/a/".
    const QString first = logsDirectory.section(u':', 0, 0);
    if (first.isEmpty())
        return {};
    return first.endsWith(u'/') ? first : first + u'/';
}

void PreparePaths(const ProgramPaths& paths) {
    // Failures show later, as a settings file or a log that cannot be written.
    QDir().mkpath(QFileInfo(paths.SettingsFile).absolutePath());
    if (!paths.Portable)
        QDir().mkpath(paths.ProgramFolder);
}

} // namespace ostrel
