#pragma once

#include "ports/serial_device.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace ostrel {

class TCustomIniFile;

// Keys of section "Log" that name the log files.
namespace LogKeys {
inline constexpr char Section[] = "Log";
inline constexpr char Path[] = "edtLogPath_Text";
inline constexpr char Prefix[] = "edtLogPrefix_Text";
inline constexpr char NameFormat[] = "rgpLogName_ItemIndex";
} // namespace LogKeys

// Section "Signals": the silent-line alarm and the event lines of the log.
inline constexpr char SignalsSection[] = "Signals";

inline constexpr char DefaultLogFolderName[] = "LogFiles/";
inline constexpr char DefaultLogPrefix[] = "ATS_";
inline constexpr int DefaultLogNameFormat = 1;

// The settings the dialog keeps, in the order in which it writes them.
enum class SetupSetting {
    SysTray,
    Animate,
    StartLog,
    AutoStart,
    Source,
    User,
    PortSpeed,
    PortNumber,
    DataBits,
    PortParity,
    StopBits,
    FlowControl,
    PortSpeedCustom,
    LogPath,
    LogPrefix,
    LogName,
    DoubleLog,
    TimeStamps,
    CodePage,
    SilenceMinutes,
    AlarmCommand,
    LogEvents,
};

enum class SettingKind { Boolean, Integer, Text };

struct SetupKey {
    SetupSetting Setting;
    const char* Section;
    const char* Key;
    SettingKind Kind;
    int Number;       // the default of a Boolean or Integer
    const char* Text; // the default of a Text; for the log folder, the part below the program
};

// Every key of sections "Common", "Port" and "Log", in the order of SetupSetting.
const std::array<SetupKey, 22>& SetupKeys();
const SetupKey& SetupKeyOf(SetupSetting setting);

// The default as the dialog shows it: bool, int or QString. The log folder's default lies
// below `programFolder` (which ends with '/').
QVariant SettingDefault(const SetupKey& key, const QString& programFolder);

// A stored value the program does not take as it stands, and what it takes instead.
struct SettingMistake {
    enum class TKind {
        NotANumber, // the default is taken
        NotInList,  // the default is taken
        PastTheEnd, // a radio group's last item is taken
        // The alarm command does not split into words: it is not run.
        NotACommand,
    };
    TKind Kind = TKind::NotANumber;
    QString Section;
    QString Key;
    QString Value; // as stored
    QString Taken; // the number taken, and the list's item where there are words for it
    // For NotACommand, Taken says why the command does not split.
};

// Whether the key's stored value is one the program takes as it stands. A missing key, a text
// key but the alarm command, and -1 ("no choice", as the dialog writes it) are never mistakes.
std::optional<SettingMistake> CheckSetting(const TCustomIniFile& ini, const SetupKey& key);
// "Файл настроек <file>: [Port] cmbPortSpeed_ItemIndex=115200 — …", for standard error and
// the window.
QString SettingMistakeText(const QString& file, const SettingMistake& mistake);

// A missing key or an unreadable number gives the default.
QVariant ReadSetting(const TCustomIniFile& ini, const SetupKey& key, const QString& programFolder);
// Raises EIniFileException when the file cannot be written.
void WriteSetting(TCustomIniFile& ini, const SetupKey& key, const QVariant& value);

// The items of a port list, index 0 first; the index is the serial setting's ordinal.
// Empty for a setting that is no port list.
QStringList PortListItems(SetupSetting setting);
// A stored index of a port list as the serial component may take it: outside the list's
// items, the key's default.
int PortIndexOrDefault(SetupSetting setting, int index);

// Section "Devices": the device file each port name opens.
inline constexpr char DevicesSection[] = "Devices";

// The names of the port list, COM1 first; each is a key of section "Devices".
inline constexpr int PortNameCount = LinuxSerialDevices::PortCount;
QString PortName(int index);
// The device a port name opens while section "Devices" does not name one.
QString DefaultDevicePath(int index);
// The device section "Devices" gives port `index` (0 for COM1), or its default.
QString StoredDevicePath(const TCustomIniFile& ini, int index);
// The device to store for what was typed for port `index`: surrounding blanks dropped, a
// bare name ("ttyUSB0") taken as one in /dev, nothing as the port's default.
QString DevicePathOf(const QString& typed, int index);

} // namespace ostrel
