#pragma once

#include <QString>

namespace ostrel {

class AutoStartPlaces;
class Clock;
class NotifyArea;
class ShellOpen;
class UserDialogs;

// What the forms need from outside, handed in so that tests can replace it.
struct FormServices {
    QString SettingsFile;  // ostrel.ini
    QString ProgramPath;   // the executable's full path
    QString ProgramFolder; // its folder, with the trailing '/'
    const Clock* Time = nullptr;
    UserDialogs* Dialogs = nullptr;
    ShellOpen* Shell = nullptr;
    NotifyArea* Tray = nullptr;
    AutoStartPlaces* AutoStart = nullptr;
};

} // namespace ostrel
