#pragma once

#include <QString>

#include <array>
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

struct TSpecialFolderInfo {
    const char* FolderName;
    std::int32_t FolderId; // a CSIDL value
};

inline constexpr std::array<TSpecialFolderInfo, 30> SpecialFolders{{
    {"Alt Startup", 29},
    {"Application Data", 26},
    {"Recycle Bin", 10},
    {"Common Alt Startup", 30},
    {"Common Desktop", 25},
    {"Common Favorites", 31},
    {"Common Programs", 23},
    {"Common Start Menu", 22},
    {"Common Startup", 24},
    {"Controls", 3},
    {"Cookies", 33},
    {"Desktop", 0},
    {"Desktop Directory", 16},
    {"Drives", 17},
    {"Favorites", 6},
    {"Fonts", 20},
    {"History", 34},
    {"Internet", 1},
    {"Internet Cache", 32},
    {"Network Neighborhood", 19},
    {"Network Top", 18},
    {"Personal", 5},
    {"Printers", 4},
    {"Printer Links", 27},
    {"Programs", 2},
    {"Recent Documents", 8},
    {"Send To", 9},
    {"Start Menu", 11},
    {"Startup", 7},
    {"Templates", 21},
}};

// A shortcut file's extension here (".lnk" on the original platform).
inline constexpr char ShortcutExtension[] = ".desktop";

// The folder's path; empty for a folder with no counterpart here, since only the two Startup
// folders have one. `create` makes a missing folder.
QString SpecialFolderPath(const AutoStartPlaces& places, int csidl, bool create);

// Saves a shortcut to `target` in the folder, named after the target's file name with the
// shortcut extension, and returns its full path. The save's outcome is not examined. For a
// folder with no counterpart nothing is written and the path is empty.
QString CreateShortcutFile(AutoStartPlaces& places, const QString& target,
                           const QString& description, int csidl);

// Loads the shortcut file and saves it again with every field of `info`. Raises EOleSysError
// when it cannot be loaded; the save's outcome is not examined.
void WriteShortcutInfo(AutoStartPlaces& places, const QString& path, const TShellLinkInfo& info);

} // namespace ostrel
