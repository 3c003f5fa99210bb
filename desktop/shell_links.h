#pragma once

#include <QString>

#include <cstdint>

namespace ostrel {

class AutoStartPlaces;

// What a shortcut describes. ShowCommand and HotKey have no counterpart in a desktop entry,
// nor has IconNumber (Icon names one picture): they are kept in the record only.
struct TShellLinkInfo {
    QString TargetPath;
    QString Arguments;
    QString Description;
    QString WorkingDirectory;
    QString IconPath;
    std::int32_t IconNumber = 0;
    std::int32_t ShowCommand = 0;
    std::uint16_t HotKey = 0;
};

// The two folders the desktop session starts programs from: the XDG autostart folders.
enum class StartupFolder { CurrentUser, AllUsers };

// A shortcut file's extension here (".lnk" on the original platform).
inline constexpr char ShortcutExtension[] = ".desktop";

// The folder's path. `create` makes a missing folder.
QString SpecialFolderPath(const AutoStartPlaces& places, StartupFolder folder, bool create);

// Saves a shortcut to `target` in the folder, named after the target's file name with the
// shortcut extension, and returns its full path. The save's outcome is not examined.
QString CreateShortcutFile(AutoStartPlaces& places, const QString& target,
                           const QString& description, StartupFolder folder);

// Loads the shortcut file and saves it again with every field of `info`. Raises ShortcutLoadError
// when it cannot be loaded; the save's outcome is not examined.
void WriteShortcutInfo(AutoStartPlaces& places, const QString& path, const TShellLinkInfo& info);

} // namespace ostrel
