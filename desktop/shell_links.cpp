#include "shell_links.h"

#include "desktop/autostart_places.h"

#include <QDir>

namespace ostrel {

namespace {

// The target's file name with its extension replaced by the shortcut's, or that added.
QString ShortcutName(const QString& target) {
    QString name = target.mid(target.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name + QLatin1String(ShortcutExtension);
}

} // namespace

QString SpecialFolderPath(const AutoStartPlaces& places, StartupFolder folder, bool create) {
    const QString path = places.StartupFolder(
        folder == StartupFolder::AllUsers ? AutoStartScope::AllUsers : AutoStartScope::CurrentUser);
    if (create)
        QDir().mkpath(path);
    return path;
}

QString CreateShortcutFile(AutoStartPlaces& places, const QString& target,
                           const QString& description, StartupFolder folder) {
    ShortcutFields link;
    link.TargetPath = target;
    link.Description = description;
    const QString path = SpecialFolderPath(places, folder, false) + u'/' + ShortcutName(target);
    places.SaveShortcut(path, link);
    return path;
}

void WriteShortcutInfo(AutoStartPlaces& places, const QString& path, const TShellLinkInfo& info) {
    places.LoadShortcut(path);
    // Resolving has no counterpart: a desktop entry names its target by path only.
    ShortcutFields link;
    link.TargetPath = info.TargetPath;
    link.Arguments = info.Arguments;
    link.Description = info.Description;
    link.WorkingDirectory = info.WorkingDirectory;
    link.IconPath = info.IconPath;
    places.SaveShortcut(path, link);
}

} // namespace ostrel
