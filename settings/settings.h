#pragma once

#include "ini/ini_file.h"
#include "settings/setting_keys.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace ostrel {

// Section "Common".
struct CommonSettings {
    bool SysTray = false;
    bool Animate = false;
    bool StartLog = false;
    bool AutoStart = false;
    int Source = -1;
    int User = -1;

    friend bool operator==(const CommonSettings&, const CommonSettings&) = default;
};

// Section "Port": the list indices as stored, -1 where a list shows no selection.
struct PortSettings {
    int Speed = 0;
    int Number = 0;
    int DataBits = 0;
    int Parity = 0;
    int StopBits = 0;
    int FlowControl = 0;
    int SpeedCustom = 0; // a typed speed in baud, which wins over Speed when above 0

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// Section "Log": what names the log files, and the day's copy.
struct LogSettings {
    QString Folder; // as typed: a missing separator is added when the name is composed
    QString Prefix;
    int NameFormat = 0; // as stored; LogNamePattern() takes any value
    bool DoubleLog = false;
    bool TimeStamps = false; // the arrival time before each received line
    int CodePage = 0;        // the device's, for display (TCodePage's ordinal, as stored)

    friend bool operator==(const LogSettings&, const LogSettings&) = default;
};

// Section "Signals": what tells that the line has gone quiet, and the log's event lines.
struct SignalSettings {
    int SilenceMinutes = 0; // no data for this long while recording alarms; 0 or less: never
    QString AlarmCommand;   // program and arguments, split as SplitCommandWords does
    bool LogEvents = false; // marker lines for the recording's events in the log

    friend bool operator==(const SignalSettings&, const SignalSettings&) = default;
};

// Section "Main": the main window's place; none where the file holds none, since the default
// depends on the screen.
struct WindowPosition {
    std::optional<int> Left;
    std::optional<int> Top;

    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// Everything the settings file holds. A plain value: the dialog edits a copy and hands it
// back; the engine, the main window and headless read it, never the dialog or the file.
// Constructed empty; the defaults of the key table come from DefaultSettings or LoadSettings.
struct Settings {
    CommonSettings Common;
    PortSettings Port;
    // The device each port name opens, COM1 first.
    LinuxSerialDevices::Devices Devices;
    LogSettings Log;
    SignalSettings Signals;
    WindowPosition Window;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings of a file with no keys; the log folder lies below `programFolder` (with its
// trailing '/').
Settings DefaultSettings(const QString& programFolder);

// A missing section or key, or a number that cannot be read, gives the default; so does a
// missing file unless `missing` refuses it. A file that is there but cannot be read, or is no
// regular file, raises EIniFileException naming it and the reason. `mistakes`, where given,
// gets each stored value that is not taken as it stands (CheckSetting), in the table's order.
Settings LoadSettings(const QString& file, const QString& programFolder,
                      std::vector<SettingMistake>* mistakes = nullptr,
                      TMissingIniFile missing = TMissingIniFile::Empty);
// The same from a file already read, for a caller that looks at it too.
Settings LoadSettings(const TIniFileSnapshot& ini, const QString& programFolder,
                      std::vector<SettingMistake>* mistakes = nullptr);

// Writes sections "Common", "Port", "Log" and "Signals" in the order of the key table, then the
// devices: the chosen port's every time, the others only where they differ from the file, so that
// the file does not fill with defaults. Raises EIniFileException at the first key that cannot be
// written; the keys after it are not written.
void SaveSettings(const QString& file, const Settings& settings);
// Writes section "Main". Raises EIniFileException as SaveSettings does.
void SaveWindowPosition(const QString& file, const WindowPosition& position);

// One setting of the key table as bool, int or QString.
QVariant SettingValue(const Settings& settings, SetupSetting setting);
void SetSettingValue(Settings& settings, SetupSetting setting, const QVariant& value);

} // namespace ostrel
