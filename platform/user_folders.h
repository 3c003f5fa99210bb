#pragma once

#include <QString>

namespace ostrel {

// The user's home: $HOME, else the password database's entry.
QString HomeFolder();

// An XDG base folder: `xdgValue` when it is an absolute path, else `home` + `fallback`
// (the XDG rule: an empty or relative value is ignored).
QString XdgBaseFolder(const QString& xdgValue, const QString& home, const char* fallback);

// $XDG_CONFIG_HOME by that rule, of this process; settings and autostart both look here.
QString UserConfigFolder();

} // namespace ostrel
