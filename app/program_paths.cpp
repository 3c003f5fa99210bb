#include "program_paths.h"

#include "app/options.h"
#include "engine/log_names.h"
#include "platform/user_folders.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace ostrel {

PathEnvironment PathEnvironment::OfThisProcess() {
    PathEnvironment environment;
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
        paths.SettingsFile = config.absoluteFilePath();
        paths.ProgramFolder = config.absolutePath() + u'/';
        return paths;
    }
    const QString folder = QFileInfo(executable).absolutePath();
    if (QFileInfo::exists(folder + u'/' + iniName) || environment.Writable(folder)) {
        paths.ProgramFolder = folder + u'/';
        paths.SettingsFile = paths.ProgramFolder + iniName;
        return paths;
    }
    // Installed (in /usr/bin, say): the user's own places, as desktop programs keep them.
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

void PreparePaths(const ProgramPaths& paths) {
    // Failures show later, as a settings file or a log that cannot be written.
    QDir().mkpath(QFileInfo(paths.SettingsFile).absolutePath());
    if (!paths.Portable)
        QDir().mkpath(paths.ProgramFolder);
}

} // namespace ostrel
