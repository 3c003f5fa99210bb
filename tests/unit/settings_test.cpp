/*
 * Checks how settings are read from an ini file, written back, and reported when a value cannot be
 * used. LoadSettings gives defaults for missing keys and for text that is no number, but keeps a
 * number outside its list as stored. SaveSettings and SaveWindowPosition together write the
 * complete file. An optional third argument of LoadSettings collects the mistakes, and
 * SettingMistakeText turns each into a line for the user.
 */
#include "ini/ini_file.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Every key, each number a different one, so that two settings read into one field show.
constexpr char EveryKey[] = "[Common]\n"
                            "cbxSysTray_Checked=0\n"
                            "cbxAnimate_Checked=1\n"
                            "cbxStartLog_Checked=1\n"
                            "cgbAutoStart_Checked=1\n"
                            "rgpSource_ItemIndex=1\n"
                            "rgpUser_ItemIndex=0\n"
                            "[Port]\n"
                            "cmbPortSpeed_ItemIndex=14\n"
                            "cmbPortNumber_ItemIndex=2\n"
                            "cmbDataBits_ItemIndex=3\n"
                            "cmbPortParity_ItemIndex=4\n"
                            "cmbStopBits_ItemIndex=-1\n"
                            "cmbFlowControl_ItemIndex=7\n"
                            "[Log]\n"
                            "edtLogPath_Text=/srv/pbx logs\n"
                            "edtLogPrefix_Text=Станция_\n"
                            "rgpLogName_ItemIndex=9\n"
                            "cbxDoubleLog_Checked=0\n"
                            "cbxTimeStamps_Checked=1\n"
                            "cmbCodePage_ItemIndex=3\n"
                            "[Signals]\n"
                            "edtSilenceMinutes_Text=15\n"
                            "edtAlarmCommand_Text=/usr/local/bin/page \"ops team\"\n"
                            "cbxLogEvents_Checked=1\n"
                            "[Devices]\n"
                            "COM1=/dev/ttyUSB0\n"
                            "COM2=/dev/serial/by-id/usb-FTDI_A5-if00-port0\n"
                            "COM3=/dev/ttyACM1\n"
                            "COM4=/dev/ttyS7\n"
                            "[Main]\n"
                            "frmMain_Left=-4000\n"
                            "frmMain_Top=0\n";

// The byte comparison at the end covers the keys that are not checked one by one, and also fixes
// the order of sections and keys and the spelling of each value. A change to any of these in the
// saving code shows up here.
TEST(Settings, EveryKeyComesBackByteForByte) {
    TempDir dir;
    const QString stored = dir.File(QStringLiteral("stored.ini"));
    WriteFile(stored, EveryKey);
    const Settings settings = LoadSettings(stored, dir.Path() + u'/');
    EXPECT_FALSE(settings.Common.SysTray);
    EXPECT_EQ(settings.Port.Speed, 14);
    EXPECT_EQ(settings.Port.StopBits, -1);
    EXPECT_EQ(settings.Log.Folder, QStringLiteral("/srv/pbx logs"));
    EXPECT_EQ(settings.Log.NameFormat, 9); // as stored; the dialog is what clamps it
    EXPECT_TRUE(settings.Log.TimeStamps);
    EXPECT_EQ(settings.Log.CodePage, 3);
    EXPECT_EQ(settings.Signals.SilenceMinutes, 15);
    // The quotes are part of the value and must survive the load, because the command is divided
    // into words by them.
    EXPECT_EQ(settings.Signals.AlarmCommand, QStringLiteral("/usr/local/bin/page \"ops team\""));
    EXPECT_TRUE(settings.Signals.LogEvents);
    // The array counts from zero, so index 1 holds the path of COM2.
    EXPECT_EQ(settings.Devices[1], QStringLiteral("/dev/serial/by-id/usb-FTDI_A5-if00-port0"));
    EXPECT_EQ(settings.Window.Left, -4000);
    EXPECT_EQ(settings.Window.Top, 0);

    const QString saved = dir.File(QStringLiteral("saved.ini"));
    SaveSettings(saved, settings);
    // The window position is handed over in a call of its own; [Main] closes the expected text, so
    // this call comes after SaveSettings.
    SaveWindowPosition(saved, settings.Window);
    EXPECT_EQ(ReadFile(saved), QByteArray(EveryKey));

    // Saved over itself, the file stays as it was.
    SaveSettings(stored, settings);
    SaveWindowPosition(stored, settings.Window);
    EXPECT_EQ(ReadFile(stored), QByteArray(EveryKey));
}

TEST(Settings, AMissingOrGarbledFileGivesTheDefaults) {
    TempDir dir;
    const QString programFolder = dir.Path() + QStringLiteral("/bin/");
    // Signals and Window are not assigned below, so for them the defaults are whatever a newly
    // made Settings holds.
    Settings expected;
    // These lists fill the fields by position. A field inserted or moved in the struct shifts the
    // values, and the compiler accepts it wherever the types still fit.
    expected.Common = {true, false, false, false, -1, -1};
    // These are positions in the dialog's lists and not the values themselves: speed 6 stands for
    // 9600 and data bits 4 for 8 bits.
    expected.Port = {6, 0, 4, 0, 0, 0};
    expected.Devices = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"),
                        QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS3")};
    // Only the leading fields are listed; the rest keep the defaults of the struct.
    expected.Log = {programFolder + QStringLiteral("LogFiles/"), QStringLiteral("ATS_"), 1, true};
    EXPECT_EQ(DefaultSettings(programFolder), expected);

    // A null Text means that no file is made, while "" makes a file of zero bytes. Among the
    // garbled numbers, "8 bits" must not be read as 8: a number followed by other text counts as
    // no number.
    const struct {
        const char* What;
        QByteArray Text;
    } files[] = {
        {"missing", {}},
        {"empty", ""},
        {"other sections only", "[Other]\ncbxSysTray_Checked=0\n"},
        {"garbled numbers", "[Common]\ncbxSysTray_Checked=yes\nrgpSource_ItemIndex=one\n"
                            "[Port]\ncmbPortSpeed_ItemIndex=\ncmbDataBits_ItemIndex=8 bits\n"
                            "[Log]\nrgpLogName_ItemIndex=x\ncbxDoubleLog_Checked=\n"
                            "[Main]\nfrmMain_Left=left\nfrmMain_Top=\n"},
        {"not a settings file", "\x01\xff garbage = \n[\n=="},
    };
    for (const auto& file : files) {
        const QString path = dir.File(QStringLiteral("ostrel.ini"));
        // Removes what the case before left behind, so that a case without text really meets a
        // missing file.
        QFile::remove(path);
        if (!file.Text.isNull())
            WriteFile(path, file.Text);
        EXPECT_EQ(LoadSettings(path, programFolder), expected) << file.What;
    }
}

// Each value the program does not take as stored is said with its section, key, value and what
// is taken instead; everything it takes as it stands is not.
TEST(Settings, ValuesNotTakenAsStoredAreReportedWithWhatIsTaken) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("ostrel.ini"));
    // Text that is no number always gives the default. A number outside its list usually does too,
    // but a radio group takes its last item when the number is too high: for rgpLogName_ItemIndex,
    // 9 gives 3 while -5 gives the default 1. Hexadecimal is accepted, so 0xE passes as 14, and
    // 0xFFFFFFFF wraps to -1, which the speed list allows.
    const struct {
        const char* Section;
        const char* Key;
        const char* Value;
        const char* Said; // after "<file>: ", nothing where the value is taken as it stands
    } cases[] = {
        {"Port", "cmbPortSpeed_ItemIndex", "115200",
         "[Port] cmbPortSpeed_ItemIndex=115200 — нет в списке; взято значение по умолчанию 6 "
         "(9600)"},
        {"Port", "cmbPortSpeed_ItemIndex", "fast",
         "[Port] cmbPortSpeed_ItemIndex=fast — не число; взято значение по умолчанию 6 (9600)"},
        {"Port", "cmbPortSpeed_ItemIndex", "",
         "[Port] cmbPortSpeed_ItemIndex= — не число; взято "
         "значение по умолчанию 6 (9600)"},
        {"Port", "cmbPortSpeed_ItemIndex", "-2",
         "[Port] cmbPortSpeed_ItemIndex=-2 — нет в списке; взято значение по умолчанию 6 (9600)"},
        {"Port", "cmbPortSpeed_ItemIndex", "17", ""},
        {"Port", "cmbPortSpeed_ItemIndex", "-1", ""},
        {"Port", "cmbPortSpeed_ItemIndex", "0xE", ""},
        {"Port", "cmbPortSpeed_ItemIndex", "0xFFFFFFFF", ""}, // -1 as the dialog may write it
        {"Port", "cmbDataBits_ItemIndex", "8",
         "[Port] cmbDataBits_ItemIndex=8 — нет в списке; взято значение по умолчанию 4 (8 бит)"},
        {"Port", "cmbPortNumber_ItemIndex", "4",
         "[Port] cmbPortNumber_ItemIndex=4 — нет в списке; взято значение по умолчанию 0 (COM1)"},
        {"Port", "cmbFlowControl_ItemIndex", "2", ""},
        {"Log", "cmbCodePage_ItemIndex", "5",
         "[Log] cmbCodePage_ItemIndex=5 — нет в списке; "
         "взято значение по умолчанию 0 (windows-1251)"},
        {"Log", "rgpLogName_ItemIndex", "9",
         "[Log] rgpLogName_ItemIndex=9 — нет в списке; взят последний пункт 3"},
        {"Log", "rgpLogName_ItemIndex", "-5",
         "[Log] rgpLogName_ItemIndex=-5 — нет в списке; взято значение по умолчанию 1"},
        {"Common", "rgpSource_ItemIndex", "2",
         "[Common] rgpSource_ItemIndex=2 — нет в списке; взят последний пункт 1"},
        {"Common", "rgpUser_ItemIndex", "-1", ""},
        {"Common", "cbxSysTray_Checked", "yes",
         "[Common] cbxSysTray_Checked=yes — не число; взято значение по умолчанию 1"},
        {"Common", "cbxSysTray_Checked", "7", ""}, // any number but 0 is checked
        {"Signals", "edtSilenceMinutes_Text", "15 min",
         "[Signals] edtSilenceMinutes_Text=15 min — не число; взято значение по умолчанию 0"},
        {"Signals", "edtSilenceMinutes_Text", "-30", ""},
        {"Signals", "edtAlarmCommand_Text", "-5", ""},
        {"Signals", "edtAlarmCommand_Text", "/usr/local/bin/page 'ops team' \"on call\"", ""},
        {"Signals", "edtAlarmCommand_Text", "/usr/local/bin/page 'ops team",
         "[Signals] edtAlarmCommand_Text=/usr/local/bin/page 'ops team — не делится на слова: "
         "одинарная кавычка не закрыта; команда сигнала не будет запускаться"},
        {"Signals", "edtAlarmCommand_Text", "/usr/local/bin/page ops\\",
         "[Signals] edtAlarmCommand_Text=/usr/local/bin/page ops\\ — не делится на слова: "
         "обратная косая черта в конце, за ней ничего нет; команда сигнала не будет запускаться"},
        {"Log", "edtLogPrefix_Text", "", ""},
        {"Main", "frmMain_Left", "9999", ""},
    };
    for (const auto& c : cases) {
        // The same key stands in several rows, so a failure is told apart only with the value in
        // the trace.
        SCOPED_TRACE(testing::Message() << c.Section << " " << c.Key << "=" << c.Value);
        // Each file holds a single key, so the many missing ones must add no message. The line
        // ends in CR LF, and the CR must not become part of the value, or 17 would no longer read
        // as a number.
        WriteFile(path, QByteArray("[") + c.Section + "]\r\n" + c.Key + "=" + c.Value + "\r\n");
        std::vector<SettingMistake> mistakes;
        const Settings settings = LoadSettings(path, dir.Path() + u'/', &mistakes);
        QStringList said;
        for (const SettingMistake& mistake : mistakes)
            said << SettingMistakeText(path, mistake);
        const QString expected = QString::fromUtf8(c.Said);
        // Comparing whole lists also catches a second message for the same value, and any message
        // where none is due.
        EXPECT_EQ(said, expected.isEmpty() ? QStringList()
                                           : QStringList{QStringLiteral("Файл настроек ") + path +
                                                         QStringLiteral(": ") + expected});
        // What is said leaves the value as stored, for the dialog and the engine to take.
        if (QByteArray(c.Key) == "cmbPortSpeed_ItemIndex" && QByteArray(c.Value) == "115200") {
            EXPECT_EQ(settings.Port.Speed, 115200);
        }
    }
}

// A value is said once for each load, however many keys are wrong; a missing key never.
TEST(Settings, EveryMistakeOfAFileIsSaidInTheTablesOrder) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("ostrel.ini"));
    // The file has [Port] before [Common] and the stop bits before the speed. The expected keys
    // come in the opposite order, so the report follows the program's own table and not the file.
    WriteFile(path, "[Port]\ncmbStopBits_ItemIndex=3\ncmbPortSpeed_ItemIndex=20\n"
                    "[Common]\ncbxAnimate_Checked=on\n");
    std::vector<SettingMistake> mistakes;
    LoadSettings(path, dir.Path() + u'/', &mistakes);
    QStringList keys;
    for (const SettingMistake& mistake : mistakes)
        keys << mistake.Key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("cbxAnimate_Checked"),
                                 QStringLiteral("cmbPortSpeed_ItemIndex"),
                                 QStringLiteral("cmbStopBits_ItemIndex")}));
    // Emptied first, so that the three mistakes above cannot be taken for ones from the missing
    // file.
    mistakes.clear();
    LoadSettings(dir.File(QStringLiteral("missing.ini")), dir.Path() + u'/', &mistakes);
    EXPECT_TRUE(mistakes.empty());
}

// A typed speed has a key of its own, written only once there has been one, so a file from
// before it stays byte for byte as it was.
TEST(Settings, ATypedSpeedHasItsOwnKey) {
    TempDir dir;
    const QString programFolder = dir.Path() + QStringLiteral("/bin/");
    const QString file = dir.File(QStringLiteral("ostrel.ini"));
    // The two keys go together: index -1 leaves the list without a choice, and the text key holds
    // the speed itself.
    WriteFile(file, "[Port]\ncmbPortSpeed_ItemIndex=-1\ncmbPortSpeed_Text=250000\n");
    Settings settings = LoadSettings(file, programFolder);
    EXPECT_EQ(settings.Port.SpeedCustom, 250000);
    EXPECT_EQ(settings.Port.Speed, -1);

    const QString fresh = dir.File(QStringLiteral("fresh.ini"));
    SaveSettings(fresh, DefaultSettings(programFolder));
    // The default custom speed is 0 and the new file has no such key, so nothing is written for
    // it.
    EXPECT_FALSE(ReadFile(fresh).contains("cmbPortSpeed_Text")) << ReadFile(fresh).data();
    SaveSettings(fresh, settings);
    EXPECT_TRUE(ReadFile(fresh).contains("cmbPortSpeed_Text=250000\n"));
    // Back to a speed from the list. The key is in the file by now, so it must be overwritten with
    // 0; left alone, it would bring 250000 back at the next load.
    settings.Port.SpeedCustom = 0;
    settings.Port.Speed = 14;
    SaveSettings(fresh, settings);
    EXPECT_TRUE(ReadFile(fresh).contains("cmbPortSpeed_ItemIndex=14\n"));
    EXPECT_TRUE(ReadFile(fresh).contains("cmbPortSpeed_Text=0\n"));
    EXPECT_EQ(LoadSettings(fresh, programFolder).Port.SpeedCustom, 0);

    std::vector<SettingMistake> mistakes;
    WriteFile(file, "[Port]\ncmbPortSpeed_Text=fast\n");
    EXPECT_EQ(LoadSettings(file, programFolder, &mistakes).Port.SpeedCustom, 0);
    // Exactly one: the bad text is reported, while the speed index missing from the same section
    // is not.
    ASSERT_EQ(mistakes.size(), 1u);
    EXPECT_EQ(mistakes[0].Key, QStringLiteral("cmbPortSpeed_Text"));
}

} // namespace
} // namespace ostrel
