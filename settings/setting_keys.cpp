/*
 * Ties each setting of the dialog to a section, key, kind and default through one constant table,
 * and reads, checks and writes stored values by its rows. ReadSetting does no range check: an
 * index outside its list comes back as stored, and PortIndexOrDefault bounds it for the port
 * lists. CheckSetting looks at the stored text on its own and reports what is taken instead, which
 * SettingMistakeText words for the user. The items built by PortListItems give both functions
 * their limits. Device paths are keyed by port name rather than by the table, so they have
 * functions of their own.
 */
#include "setting_keys.h"

#include "ini/ini_file.h"
#include "platform/files.h"
#include "ports/port_choices.h"
#include "settings/command_words.h"
#include "text/code_page.h"

#include <QCoreApplication>

namespace ostrel {

namespace {

constexpr char Common[] = "Common";
constexpr char Port[] = "Port";

using enum SetupSetting;
using enum SettingKind;

// The default of a list setting is an index, not the value it stands for: DataBits 4 is the fifth
// item. A new setting needs its row at the enumerator's place, the larger size here and in
// SetupKeys(), and a field in VisitField of settings.cpp.
constexpr std::array<SetupKey, 22> Keys = {{
    {SysTray, Common, "cbxSysTray_Checked", Boolean, 1, nullptr},
    {Animate, Common, "cbxAnimate_Checked", Boolean, 0, nullptr},
    {StartLog, Common, "cbxStartLog_Checked", Boolean, 0, nullptr},
    {AutoStart, Common, "cgbAutoStart_Checked", Boolean, 0, nullptr},
    {Source, Common, "rgpSource_ItemIndex", Integer, -1, nullptr},
    {User, Common, "rgpUser_ItemIndex", Integer, -1, nullptr},
    {PortSpeed, Port, "cmbPortSpeed_ItemIndex", Integer, 6, nullptr},
    {PortNumber, Port, "cmbPortNumber_ItemIndex", Integer, 0, nullptr},
    {DataBits, Port, "cmbDataBits_ItemIndex", Integer, 4, nullptr},
    {PortParity, Port, "cmbPortParity_ItemIndex", Integer, 0, nullptr},
    {StopBits, Port, "cmbStopBits_ItemIndex", Integer, 0, nullptr},
    {FlowControl, Port, "cmbFlowControl_ItemIndex", Integer, 0, nullptr},
    // A speed typed in the list's field, in baud; 0 (or less): the list's speed applies.
    {PortSpeedCustom, Port, "cmbPortSpeed_Text", Integer, 0, nullptr},
    {LogPath, LogKeys::Section, LogKeys::Path, Text, 0, DefaultLogFolderName},
    {LogPrefix, LogKeys::Section, LogKeys::Prefix, Text, 0, DefaultLogPrefix},
    {LogName, LogKeys::Section, LogKeys::NameFormat, Integer, DefaultLogNameFormat, nullptr},
    {DoubleLog, LogKeys::Section, "cbxDoubleLog_Checked", Boolean, 1, nullptr},
    {TimeStamps, LogKeys::Section, "cbxTimeStamps_Checked", Boolean, 0, nullptr},
    {CodePage, LogKeys::Section, "cmbCodePage_ItemIndex", Integer, 0, nullptr},
    {SilenceMinutes, SignalsSection, "edtSilenceMinutes_Text", Integer, 0, nullptr},
    {AlarmCommand, SignalsSection, "edtAlarmCommand_Text", Text, 0, ""},
    {LogEvents, SignalsSection, "cbxLogEvents_Checked", Boolean, 0, nullptr},
}};

// The table is indexed by the enumeration.
constexpr bool InEnumerationOrder() {
    // This also catches a size raised without a row: the row left over is zero-initialised, so its
    // Setting is 0 and differs from its index.
    for (std::size_t index = 0; index < Keys.size(); ++index) {
        if (std::size_t(Keys[index].Setting) != index)
            return false;
    }
    return true;
}
static_assert(InEnumerationOrder());

} // namespace

const std::array<SetupKey, 22>& SetupKeys() {
    return Keys;
}

const SetupKey& SetupKeyOf(SetupSetting setting) {
    // A plain index instead of a search, which holds because the assertion above ties row order to
    // the enumeration.
    return Keys[std::size_t(setting)];
}

QVariant SettingDefault(const SetupKey& key, const QString& programFolder) {
    switch (key.Kind) {
    case Boolean:
        // The comparison makes the variant hold a bool; returning Number itself would make it an
        // int.
        return key.Number != 0;
    case Integer:
        return key.Number;
    case Text:
        break;
    }
    const QString text = QString::fromUtf8(key.Text);
    // The two parts are joined without a separator: "/opt/ostrel/" and "LogFiles/" give
    // "/opt/ostrel/LogFiles/".
    return key.Setting == LogPath ? programFolder + text : text;
}

QVariant ReadSetting(const TCustomIniFile& ini, const SetupKey& key, const QString& programFolder) {
    const QString section = QString::fromLatin1(key.Section);
    const QString name = QString::fromLatin1(key.Key);
    // The default has the type of the key's kind, so the conversions below lose nothing.
    const QVariant fallback = SettingDefault(key, programFolder);
    switch (key.Kind) {
    case Boolean:
        return ini.ReadBool(section, name, fallback.toBool());
    case Integer:
        return ini.ReadInteger(section, name, fallback.toInt());
    case Text:
        break;
    }
    return ini.ReadString(section, name, fallback.toString());
}

namespace {

// A radio group takes an index past its end as its last item; the lists take the default.
struct ListOfKey {
    int Size = 0; // 0: no list, any number is taken
    bool PastEndIsLast = false;
};

// The items of the radio groups, which the dialog words: "Системный реестр", "Меню
// автозагрузки"; "Всех пользователей", "Текущего пользователя"; the four name formats.
constexpr int SourceItems = 2;
constexpr int UserItems = 2;
constexpr int LogNameItems = 4;

// How many items a stored index may choose from, and what an index past them means. The radio
// groups have fixed counts, as their items are worded in the dialog and not here.
ListOfKey ListOf(SetupSetting setting) {
    switch (setting) {
    case Source:
        return {SourceItems, true};
    case User:
        return {UserItems, true};
    case LogName:
        return {LogNameItems, true};
    case CodePage:
        return {CodePageCount, false};
    default:
        // A setting that is no port list gets an empty list and so size 0, which CheckSetting
        // takes as "no limit". SilenceMinutes and PortSpeedCustom pass with whatever number they
        // hold.
        return {int(PortListItems(setting).size()), false};
    }
}

// The index with the item's words, or the bare number where there are none: -1, or a radio group,
// for which PortListItems is empty. User's last item is thus told as "1".
QString ItemText(SetupSetting setting, int index) {
    const QStringList items = setting == CodePage ? CodePageNames() : PortListItems(setting);
    if (index < 0 || index >= items.size())
        return QString::number(index);
    // The number goes in first and cannot bring a place marker with it, so the second arg() fills
    // the right place.
    return QStringLiteral("%1 (%2)").arg(index).arg(items[index]);
}

} // namespace

namespace {

// Said at the start rather than at the first alarm, hours later.
std::optional<SettingMistake> CheckCommand(const TCustomIniFile& ini, const QString& section,
                                           const QString& name) {
    // A missing key reads as an empty line, which splits into no words without a mistake, so
    // having no command is accepted.
    const QString command = ini.ReadString(section, name, {});
    const CommandWords words = SplitCommandWords(command);
    if (words.Ok())
        return std::nullopt;
    return SettingMistake{SettingMistake::TKind::NotACommand, section, name, command,
                          CommandMistakeText(words.Mistake)};
}

} // namespace

std::optional<SettingMistake> CheckSetting(const TCustomIniFile& ini, const SetupKey& key) {
    const QString section = QString::fromLatin1(key.Section);
    const QString name = QString::fromLatin1(key.Key);
    // This has to come before the test for Text below, which would let the command through
    // unchecked.
    if (key.Setting == AlarmCommand)
        return CheckCommand(ini, section, name);
    // A missing key must leave here: further down it would be read as empty text and judged as a
    // number.
    if (key.Kind == Text || !ini.ValueExists(section, name))
        return std::nullopt;
    SettingMistake mistake;
    mistake.Section = section;
    mistake.Key = name;
    mistake.Value = ini.ReadString(section, name, {});
    // Set for the two cases that fall back to the default; the radio groups replace it below. Kind
    // starts as NotANumber, so the early return needs no more.
    mistake.Taken = ItemText(key.Setting, key.Number);
    const std::optional<int> stored = ParseIniInteger(mistake.Value);
    if (!stored)
        return mistake;
    const ListOfKey list = ListOf(key.Setting);
    // A Boolean takes any number, and -1 stands for no choice in lists and radio groups alike.
    if (key.Kind == Boolean || list.Size == 0 || *stored == -1 ||
        (*stored >= 0 && *stored < list.Size))
        return std::nullopt;
    // With the four name formats, 3 has passed above, 4 becomes PastTheEnd with "3" taken, and -5
    // stays NotInList with the default "1" taken, since only the upper end of a radio group is
    // drawn to its last item.
    mistake.Kind = SettingMistake::TKind::NotInList;
    if (*stored >= list.Size && list.PastEndIsLast) {
        mistake.Kind = SettingMistake::TKind::PastTheEnd;
        mistake.Taken = ItemText(key.Setting, list.Size - 1);
    }
    return mistake;
}

QString SettingMistakeText(const QString& file, const SettingMistake& mistake) {
    QString what;
    switch (mistake.Kind) {
    case SettingMistake::TKind::NotANumber:
        what = QCoreApplication::translate("Settings", "не число; взято значение по умолчанию %1");
        break;
    case SettingMistake::TKind::NotInList:
        what =
            QCoreApplication::translate("Settings", "нет в списке; взято значение по умолчанию %1");
        break;
    case SettingMistake::TKind::PastTheEnd:
        what = QCoreApplication::translate("Settings", "нет в списке; взят последний пункт %1");
        break;
    case SettingMistake::TKind::NotACommand:
        what = QCoreApplication::translate(
            "Settings", "не делится на слова: %1; команда сигнала не будет запускаться");
        break;
    }
    // All five places are filled in one call, so a percent sign in the stored value or the file
    // name is not mistaken for a marker. The reason is completed first, with its own %1.
    return QCoreApplication::translate("Settings", "Файл настроек %1: [%2] %3=%4 — %5")
        .arg(VisibleFileName(file), mistake.Section, mistake.Key, mistake.Value,
             what.arg(mistake.Taken));
}

void WriteSetting(TCustomIniFile& ini, const SetupKey& key, const QVariant& value) {
    const QString section = QString::fromLatin1(key.Section);
    const QString name = QString::fromLatin1(key.Key);
    switch (key.Kind) {
    case Boolean:
        ini.WriteBool(section, name, value.toBool());
        return;
    // Once the key exists, 0 is written over it; skipping it then would leave the old typed speed
    // in force.
    case Integer:
        // A file from before the typed speed stays as it was until one is typed.
        if (key.Setting == PortSpeedCustom && value.toInt() <= 0 && !ini.ValueExists(section, name))
            return;
        ini.WriteInteger(section, name, value.toInt());
        return;
    case Text:
        ini.WriteString(section, name, value.toString());
        return;
    }
}

namespace {

template <std::size_t N>
QStringList Labels(const std::array<TPortChoice, N>& choices, const QString& unit = {}) {
    // Keeps the order of the choices, so a label's index is the index of its choice.
    QStringList labels;
    for (const TPortChoice& choice : choices)
        labels.append(PortChoiceLabel(choice) + unit);
    return labels;
}

} // namespace

QStringList PortListItems(SetupSetting setting) {
    switch (setting) {
    case SetupSetting::PortNumber:
        return Labels(PortNumberChoices);
    case SetupSetting::PortSpeed:
        return Labels(BaudRateChoices);
    case SetupSetting::DataBits:
        return Labels(DataBitChoices, QCoreApplication::translate("PortChoices", " бит"));
    case SetupSetting::PortParity:
        return Labels(ParityChoices);
    case SetupSetting::StopBits:
        return Labels(StopBitChoices);
    case SetupSetting::FlowControl:
        return Labels(FlowControlChoices);
    default:
        return {};
    }
}

int PortIndexOrDefault(SetupSetting setting, int index) {
    // Here -1 is replaced too, although CheckSetting accepts it: DataBits -1 gives 4. A setting
    // without a port list has no valid index and gets its default whatever the index.
    return index >= 0 && index < PortListItems(setting).size() ? index : SetupKeyOf(setting).Number;
}

QString PortName(int index) {
    // Port names count from 1 while indices and ttyS devices count from 0: index 2 is COM3 and
    // /dev/ttyS2.
    return QStringLiteral("COM%1").arg(index + 1);
}

QString DefaultDevicePath(int index) {
    return QStringLiteral("/dev/ttyS%1").arg(index);
}

QString DevicePathOf(const QString& typed, int index) {
    // Trimming comes first, so that a field of blanks counts as empty and gives the port's
    // default.
    const QString path = typed.trimmed();
    if (path.isEmpty())
        return DefaultDevicePath(index);
    // Opened as it stands, a bare name would be looked for in the working folder.
    return path.contains(u'/') ? path : QStringLiteral("/dev/") + path;
}

QString StoredDevicePath(const TCustomIniFile& ini, int index) {
    return ini.ReadString(QString::fromLatin1(DevicesSection), PortName(index),
                          DefaultDevicePath(index));
}

} // namespace ostrel
