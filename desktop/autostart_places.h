#pragma once

#include "desktop/desktop_entry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostrel {

// For whom a place starts the program: the registry roots HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER of the original.
enum class AutoStartScope { AllUsers, CurrentUser };

// The places the desktop session starts programs from, in place of the registry's Run key
// and the Startup folders. A Run value is a systemd user unit enabled for the graphical
// session; a shortcut is an XDG autostart desktop entry. The owner hands in the roots, so
// tests point every place at a temporary folder.
class AutoStartPlaces {
public:
    // `userConfig` is $XDG_CONFIG_HOME (~/.config), `systemConfig` /etc.
    AutoStartPlaces(const QString& userConfig, const QString& systemConfig);
    // The real places of the user who runs the program.
    static AutoStartPlaces ForThisUser();

    QString StartupFolder(AutoStartScope scope) const; // .../autostart
    QString UnitFolder(AutoStartScope scope) const;    // .../systemd/user

    // Whether files can be made in `folder`: the nearest part of its path that exists is a
    // folder this process may write in. The missing parts are made when a place is written.
    bool MayWrite(const QString& folder) const;

    // Opening the Run key with full access; fails without a message.
    bool OpenRunKey(AutoStartScope scope) const;
    // Sets the Run value `name` to start `program` (a full path) with `arguments`: the unit,
    // then its link. Raises AutostartError "Не удалось записать данные для '<name>'" when that
    // cannot be done, also for a path that systemd cannot start.
    void WriteRunValue(AutoStartScope scope, const QString& name, const QString& program,
                       const QStringList& arguments = {});
    // Removes the unit of `name` and its link, whoever wrote them. True when one was there.
    bool DeleteRunValue(AutoStartScope scope, const QString& name);

    // Writes a shortcut file whole, making its folder when missing. False when it failed.
    bool SaveShortcut(const QString& path, const ShortcutFields& fields);
    // Reads a shortcut file, as loading a link does. Raises ShortcutLoadError with the system's
    // text when it cannot be read.
    QByteArray LoadShortcut(const QString& path) const;
    // Removes a shortcut file of one of the two Startup folders; any other path is left
    // alone. True when one was removed.
    bool DeleteShortcut(const QString& path);

private:
    QString Root(AutoStartScope scope) const;

    QString FUserConfig;
    QString FSystemConfig;
};

} // namespace ostrel
