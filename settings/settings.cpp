/*
 * Carries the whole Settings value between an INI file and memory by walking the key table, with
 * VisitField as the one place that ties a setting to its field. Defaults, loading and saving all
 * go through it by way of SettingValue and SetSettingValue. The device paths follow the table in a
 * loop over the port names. The window's position is loaded with the rest but saved on its own, so
 * SaveSettings leaves it alone.
 */
#include "settings.h"

#include "ini/ini_file.h"

#include <type_traits>

namespace ostrel {

namespace {

const QString MainSection = QStringLiteral("Main");
const QString LeftKey = QStringLiteral("frmMain_Left");
const QString TopKey = QStringLiteral("frmMain_Top");

// Calls `visit` with the field that holds the setting (bool, int or QString), const with the
// settings.
template <typename Fields, typename Visit>
void VisitField(Fields& settings, SetupSetting setting, Visit&& visit) {
    using enum SetupSetting;
    // There is no default case, so that a compiler that warns of unhandled enumerators points out
    // a setting without a field. Such a setting would be skipped silently, and SettingValue would
    // return an invalid variant.
    switch (setting) {
    case SysTray:
        return visit(settings.Common.SysTray);
    case Animate:
        return visit(settings.Common.Animate);
    case StartLog:
        return visit(settings.Common.StartLog);
    case AutoStart:
        return visit(settings.Common.AutoStart);
    case Source:
        return visit(settings.Common.Source);
    case User:
        return visit(settings.Common.User);
    case PortSpeed:
        return visit(settings.Port.Speed);
    case PortNumber:
        return visit(settings.Port.Number);
    case DataBits:
        return visit(settings.Port.DataBits);
    case PortParity:
        return visit(settings.Port.Parity);
    case StopBits:
        return visit(settings.Port.StopBits);
    case FlowControl:
        return visit(settings.Port.FlowControl);
    case PortSpeedCustom:
        return visit(settings.Port.SpeedCustom);
    case LogPath:
        return visit(settings.Log.Folder);
    case LogPrefix:
        return visit(settings.Log.Prefix);
    case LogName:
        return visit(settings.Log.NameFormat);
    case DoubleLog:
        return visit(settings.Log.DoubleLog);
    case TimeStamps:
        return visit(settings.Log.TimeStamps);
    case CodePage:
        return visit(settings.Log.CodePage);
    case SilenceMinutes:
        return visit(settings.Signals.SilenceMinutes);
    case AlarmCommand:
        return visit(settings.Signals.AlarmCommand);
    case LogEvents:
        return visit(settings.Signals.LogEvents);
    }
}

std::optional<int> ReadPosition(const TCustomIniFile& ini, const QString& key) {
    // Read twice with two defaults: a key that is there gives the same number both times.
    const int first = ini.ReadInteger(MainSection, key, 0);
    // A stored 120 returns after the first read. A stored 0 reads as 0 both times and is returned
    // as a real position. A missing key reads as 0, then 1, and gives none.
    if (first != 0 || ini.ReadInteger(MainSection, key, 1) == 0)
        return first;
    return std::nullopt;
}

} // namespace

QVariant SettingValue(const Settings& settings, SetupSetting setting) {
    QVariant value;
    VisitField(settings, setting,
               [&value](const auto& field) { value = QVariant::fromValue(field); });
    return value;
}

void SetSettingValue(Settings& settings, SetupSetting setting, const QVariant& value) {
    VisitField(settings, setting, [&value](auto& field) {
        // The field arrives as a reference, and value() needs the bare type. The field's type
        // decides the conversion, not the variant's.
        field = value.value<std::remove_reference_t<decltype(field)>>();
    });
}

Settings DefaultSettings(const QString& programFolder) {
    Settings settings;
    // Window is not in the table and stays empty here, which leaves the placing to the caller.
    for (const SetupKey& key : SetupKeys())
        SetSettingValue(settings, key.Setting, SettingDefault(key, programFolder));
    for (int index = 0; index < PortNameCount; ++index)
        settings.Devices[std::size_t(index)] = DefaultDevicePath(index);
    return settings;
}

Settings LoadSettings(const QString& file, const QString& programFolder,
                      std::vector<SettingMistake>* mistakes, TMissingIniFile missing) {
    return LoadSettings(TIniFileSnapshot(file, missing), programFolder, mistakes);
}

Settings LoadSettings(const TIniFileSnapshot& ini, const QString& programFolder,
                      std::vector<SettingMistake>* mistakes) {
    Settings settings;
    for (const SetupKey& key : SetupKeys()) {
        // The value is stored whether or not the check below finds a mistake, and both look at the
        // same snapshot, so a reported mistake describes the file that was loaded.
        SetSettingValue(settings, key.Setting, ReadSetting(ini, key, programFolder));
        if (mistakes) {
            if (std::optional<SettingMistake> mistake = CheckSetting(ini, key))
                mistakes->push_back(std::move(*mistake));
        }
    }
    for (int index = 0; index < PortNameCount; ++index)
        settings.Devices[std::size_t(index)] = StoredDevicePath(ini, index);
    settings.Window.Left = ReadPosition(ini, LeftKey);
    settings.Window.Top = ReadPosition(ini, TopKey);
    return settings;
}

void SaveSettings(const QString& file, const Settings& settings) {
    TIniFile ini(file);
    for (const SetupKey& key : SetupKeys())
        WriteSetting(ini, key, SettingValue(settings, key.Setting));
    const QString section = QString::fromLatin1(DevicesSection);
    for (int index = 0; index < PortNameCount; ++index) {
        // Brought to its stored form before the comparison: a typed "ttyUSB0" is compared as
        // "/dev/ttyUSB0" and is not taken for a change when the file already says so.
        const QString device = DevicePathOf(settings.Devices[std::size_t(index)], index);
        // StoredDevicePath gives the default for a missing key, so COM2 left at /dev/ttyS1 adds no
        // key unless it is the chosen port. A Number of -1 matches no index, and then only
        // differences are written.
        if (index == settings.Port.Number || device != StoredDevicePath(ini, index))
            ini.WriteString(section, PortName(index), device);
    }
}

void SaveWindowPosition(const QString& file, const WindowPosition& position) {
    TIniFile ini(file);
    // An absent coordinate leaves its key in the file as it was, rather than clearing it.
    if (position.Left)
        ini.WriteInteger(MainSection, LeftKey, *position.Left);
    if (position.Top)
        ini.WriteInteger(MainSection, TopKey, *position.Top);
}

} // namespace ostrel
