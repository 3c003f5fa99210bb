#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostrel {

// What a shortcut carries that a desktop entry can hold.
struct ShortcutFields {
    QString TargetPath;       // Exec: the program, always quoted
    QString Arguments;        // Exec: the command line after the program, in the key's quoting
    QString Description;      // Comment
    QString WorkingDirectory; // Path
    QString IconPath;         // Icon: a theme's icon name, or a picture's full path
};

// The Arguments of a shortcut that passes exactly these words.
QString DesktopExecLine(const QStringList& words);

// The whole desktop entry named `name` (the shown name) for these fields. Empty fields are
// left out. A target that is no absolute path would be looked up in PATH, so its entry is
// written hidden: no session starts it.
QByteArray DesktopEntryText(const QString& name, const ShortcutFields& fields);

} // namespace ostrel
