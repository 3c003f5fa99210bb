/*
 * Finds the home folder and derives the configuration folder from it, reading the environment anew
 * on each call.
 */
#include "user_folders.h"

#include <QDir>
#include <QFile>

#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace ostrel {

QString HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    // Holds the strings that the entry points into, so pw_dir is decoded before it goes. A failed
    // or empty lookup falls through to Qt's answer.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

// The parts are simply joined, so the fallback brings its own slash: "/home/u" and "/.config" give
// "/home/u/.config".
QString XdgBaseFolder(const QString& xdgValue, const QString& home, const char* fallback) {
    // A relative value would name a folder below wherever the program was started.
    return QDir::cleanPath(QDir::isAbsolutePath(xdgValue) ? xdgValue
                                                          : home + QString::fromLatin1(fallback));
}

QString UserConfigFolder() {
    return XdgBaseFolder(qEnvironmentVariable("XDG_CONFIG_HOME"), HomeFolder(), "/.config");
}

} // namespace ostrel
