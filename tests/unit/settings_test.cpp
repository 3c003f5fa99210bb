/*
 * Checks that settings survive a trip through an INI file, and that a file which can't be used
 * gives the defaults. One test loads a text with a value for every key, looks at single fields,
 * then saves to a new file and over the old one and compares the bytes. The other builds the
 * expected defaults by hand and loads a missing, an empty and several unusable files. Both work in
 * a temporary folder of their own, so neither sees what the other wrote.
 */
#include "platform/ini_file.h"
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

// The field checks and the byte comparison complement each other. Two keys swapped in loading and
// in saving alike would still give the same file; only the fields would show it.
TEST(Settings, EveryKeyComesBackByteForByte) {
    TempDir dir;
    const QString stored = dir.File(QStringLiteral("stored.ini"));
    WriteFile(stored, EveryKey);
    const Settings settings = LoadSettings(stored, dir.Path() + u'/');
    EXPECT_FALSE(settings.Common.SysTray);
    EXPECT_EQ(settings.Port.Speed, 14);
    // A negative index is kept as it is: -1 must turn neither into 0 nor into the default.
    EXPECT_EQ(settings.Port.StopBits, -1);
    EXPECT_EQ(settings.Log.Folder, QStringLiteral("/srv/pbx logs"));
    EXPECT_EQ(settings.Log.NameFormat, 9); // as stored; the dialog is what clamps it
    EXPECT_TRUE(settings.Log.TimeStamps);
    EXPECT_EQ(settings.Log.CodePage, 3);
    EXPECT_EQ(settings.Signals.SilenceMinutes, 15);
    // The quotes belong to the command, so loading must not strip them, nor saving escape them.
    EXPECT_EQ(settings.Signals.AlarmCommand, QStringLiteral("/usr/local/bin/page \"ops team\""));
    EXPECT_TRUE(settings.Signals.LogEvents);
    // Devices counts from 0, so the COM2 line is entry 1.
    EXPECT_EQ(settings.Devices[1], QStringLiteral("/dev/serial/by-id/usb-FTDI_A5-if00-port0"));
    EXPECT_EQ(settings.Window.Left, -4000);
    EXPECT_EQ(settings.Window.Top, 0);

    const QString saved = dir.File(QStringLiteral("saved.ini"));
    SaveSettings(saved, settings);
    // The position has a save call of its own. It comes second because the expected text ends with
    // [Main].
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
    // Signals and Window are not assigned below, so what a new Settings holds for them counts as
    // their default.
    Settings expected;
    // These lists fill the members by position: a member added or moved in the struct shifts the
    // values.
    expected.Common = {true, false, false, false, -1, -1};
    expected.Port = {6, 0, 4, 0, 0, 0};
    expected.Devices = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"),
                        QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS3")};
    // The folder ends in a slash, so plain joining gives .../bin/LogFiles/. The members after the
    // fourth are left at their initial values.
    expected.Log = {programFolder + QStringLiteral("LogFiles/"), QStringLiteral("ATS_"), 1, true};
    EXPECT_EQ(DefaultSettings(programFolder), expected);

    const struct {
        const char* What;
        // A null array means that no file is written at all, while "" is empty but not null and
        // gives a file of zero bytes.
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
    // One path serves all cases, so the file of the case before is removed first. Whole structs
    // are compared: "8 bits", for example, must give the default 4, not its leading 8.
    for (const auto& file : files) {
        const QString path = dir.File(QStringLiteral("ostrel.ini"));
        QFile::remove(path);
        if (!file.Text.isNull())
            WriteFile(path, file.Text);
        EXPECT_EQ(LoadSettings(path, programFolder), expected) << file.What;
    }
}

} // namespace
} // namespace ostrel
