#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ostrel {

class AutoStartPlaces;
class Clock;
class NotifyArea;
class SerialPortCatalog;
class ShellOpen;
class UserDialogs;

// What the forms need from outside, handed in so that tests can replace it.
struct FormServices {
    QString SettingsFile;  // ostrel.ini
    QString ProgramPath;   // the executable's full path
    QString ProgramFolder; // its folder, with the trailing '/'
    // The options an autostart entry passes, so that it starts this copy as it runs now.
    QStringList StartArguments;
    const Clock* Time = nullptr;
    UserDialogs* Dialogs = nullptr;
    ShellOpen* Shell = nullptr;
    NotifyArea* Tray = nullptr;
    AutoStartPlaces* AutoStart = nullptr;
    // The machine's ports for the device list; without it the list is empty.
    const SerialPortCatalog* Ports = nullptr;
    // The device a port name ("COM1") opens in this run; without it, each port's default.
    // Never the settings file's: a hand edit of it waits for the next run.
    std::function<QString(const QString& portName)> PortDevice;
};

// The device port `index` (0 for COM1) opens now, as the services tell.
QString PortDeviceInUse(const FormServices& services, int index);

} // namespace ostrel
