/*
 * Drives the setup dialog with clicks and keys and checks what it shows, what it hands to the
 * engine, port and tray, and what it writes to the settings file. FormCreate loads the file and
 * applies it without saving; OK and Apply check the alarm command, apply the settings, update the
 * autostart and then save. The tests pin that order by making one step fail and looking at which
 * effects are already there. Whole dialogs are compared through Shown, whose positions some tests
 * refer to by number.
 */
#include "controls/check_group_box.h"
#include "controls/radio_group.h"
#include "errors/exception.h"
#include "forms/main_status_bar.h"
#include "serial/comms_error.h"
#include "support/widget_test_main.h"
#include "widgets/setup_form_rig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <map>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Which button of a radio group shows as chosen, read from the buttons themselves.
int CheckedButton(const TRadioGroup* group) {
    // -1 means no button, the same value the file holds for nothing chosen, so results compare
    // directly with stored indices. -2 makes a group that has lost its exclusivity fail against
    // any expected index.
    int found = -1;
    for (int index = 0; index < group->Items().size(); ++index) {
        if (group->Button(index)->isChecked()) {
            if (found != -1)
                return -2; // two at once
            found = index;
        }
    }
    return found;
}

// Everything the controls show, to compare whole dialogs.
QStringList Shown(const TfrmSetup& form) {
    // Positions matter to callers: 0 to 3 are the check boxes, 4 the autostart, 5 to 7 the radio
    // groups, 8 to 12 the lists, 13 and 14 the log path and prefix, 15 the flow control and 16 the
    // device. Add new controls at the end, or the numbers in CancelReloadsCloseBoxKeepsEdits point
    // at the wrong ones.
    QStringList shown;
    for (const QCheckBox* box :
         {form.cbxSysTray, form.cbxAnimate, form.cbxStartLog, form.cbxDoubleLog})
        shown << QString::number(box->isChecked());
    shown << QString::number(form.cgbAutoStart->Checked());
    for (const TRadioGroup* group : {form.rgpSource, form.rgpUser, form.rgpLogName})
        shown << QString::number(CheckedButton(group));
    for (const QComboBox* list : {form.cmbPortNumber, form.cmbPortSpeed, form.cmbDataBits,
                                  form.cmbPortParity, form.cmbStopBits})
        shown << list->currentText();
    shown << form.edtLogPath->text() << form.edtLogPrefix->text();
    shown << form.cmbFlowControl->currentText() << form.cmbPortDevice->currentText();
    return shown;
}

} // namespace

// Each test builds its own Rig, so no settings file or port state carries over. Qt Test pairs a
// slot ending in _data with the slot of the same name and runs that one once per row.
class SetupFormTest : public QObject {
    Q_OBJECT

private slots:
    void FirstStartUsesDefaultsAndSavesEveryKeyInOrder_data() {
        QTest::addColumn<Press>("press");
        QTest::newRow("OK") << Press::Ok;
        QTest::newRow("Применить") << Press::Apply;
    }
    void FirstStartUsesDefaultsAndSavesEveryKeyInOrder() {
        QFETCH(Press, press);
        Rig rig;
        TfrmSetup& form = rig.Start();
        // Without this the port might hold the expected values already, and the checks below would
        // pass even if FormCreate handed nothing over.
        rig.ScramblePort();
        form.FormCreate();

        QCOMPARE(Shown(form), (QStringList{"1", "0", "0", "1", "0", "-1", "-1", "1", "COM1", "9600",
                                           "8 бит", "Нет", "1", rig.dir.Path() + "/LogFiles/",
                                           "ATS_", "Нет", "/dev/ttyS0"}));
        QCOMPARE(form.rgpLogName->Button(1)->text(), QStringLiteral("год, месяц, день"));
        // Both groups depend on the autostart box, which is off by default;
        // StoredSettingsAreShownAppliedAndWrittenBack covers the enabled case.
        QVERIFY(!form.rgpSource->isEnabled());
        QVERIFY(!form.rgpUser->isEnabled());
        QVERIFY(rig.main->TrayIcon->Visible());
        QCOMPARE(rig.main->TrayIcon->IconUsed(), TOIconUsed::iuState);
        QCOMPARE(rig.engine->State(), TRecordState::rsStopped);
        // Recording at start is off by default, so the port gets its line settings but is not
        // opened.
        QCOMPARE(rig.port->Opens, 0);
        QCOMPARE(rig.port->BaudRate(), TBaudRate::___9600);
        QCOMPARE(rig.port->CommPort(), TCommPort::Com1);
        QCOMPARE(rig.port->DataBits(), TDataBits::_8);
        QCOMPARE(rig.port->Parity(), TParity::None);
        QCOMPARE(rig.port->StopBits(), TStopBits::_1);
        QCOMPARE(rig.port->FlowControl(), TFlowControl::None);
        // Loading defaults must not create the file; it first appears when a button is pressed.
        QVERIFY(!QFile::exists(rig.services.SettingsFile));

        rig.Show();
        PressButton(form, press);

        // Compares the complete file, so an added, dropped or moved key fails here. Speed index 6
        // is the 9600 shown above and data bits index 4 is "8 бит". Of the devices only COM1, the
        // port on show, gets a key.
        QCOMPARE(rig.StoredLines(), (QStringList{
                                        "Common/cbxSysTray_Checked=1",
                                        "Common/cbxAnimate_Checked=0",
                                        "Common/cbxStartLog_Checked=0",
                                        "Common/cgbAutoStart_Checked=0",
                                        "Common/rgpSource_ItemIndex=-1",
                                        "Common/rgpUser_ItemIndex=-1",
                                        "Port/cmbPortSpeed_ItemIndex=6",
                                        "Port/cmbPortNumber_ItemIndex=0",
                                        "Port/cmbDataBits_ItemIndex=4",
                                        "Port/cmbPortParity_ItemIndex=0",
                                        "Port/cmbStopBits_ItemIndex=0",
                                        "Port/cmbFlowControl_ItemIndex=0",
                                        "Log/edtLogPath_Text=" + rig.dir.Path() + "/LogFiles/",
                                        "Log/edtLogPrefix_Text=ATS_",
                                        "Log/rgpLogName_ItemIndex=1",
                                        "Log/cbxDoubleLog_Checked=1",
                                        "Log/cbxTimeStamps_Checked=0",
                                        "Log/cmbCodePage_ItemIndex=0",
                                        "Signals/edtSilenceMinutes_Text=0",
                                        "Signals/edtAlarmCommand_Text=",
                                        "Signals/cbxLogEvents_Checked=0",
                                        "Devices/COM1=/dev/ttyS0",
                                    }));
        // Both buttons save the same lines; they differ only in whether the dialog stays open.
        QCOMPARE(form.isVisible(), press == Press::Apply);
        if (press == Press::Ok)
            QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // Every key off its default, stored in reverse order: shown, applied and written back
    // unchanged.
    void StoredSettingsAreShownAppliedAndWrittenBack() {
        Rig rig;
        const QString folder = QStringLiteral("/srv/ats logs");
        rig.Store("Devices", "COM4", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
        rig.Store("Signals", "cbxLogEvents_Checked", "1");
        rig.Store("Signals", "edtAlarmCommand_Text", QStringLiteral("/usr/bin/logger -t ostrel"));
        rig.Store("Signals", "edtSilenceMinutes_Text", "20");
        rig.Store("Log", "cmbCodePage_ItemIndex", "1");
        rig.Store("Log", "cbxTimeStamps_Checked", "1");
        rig.Store("Log", "cbxDoubleLog_Checked", "0");
        rig.Store("Log", "rgpLogName_ItemIndex", "3");
        rig.Store("Log", "edtLogPrefix_Text", QStringLiteral("Станция-"));
        // This folder has no trailing slash, unlike the default one, and must come back exactly as
        // stored.
        rig.Store("Log", "edtLogPath_Text", folder);
        rig.Store("Port", "cmbFlowControl_ItemIndex", "2");
        rig.Store("Port", "cmbStopBits_ItemIndex", "2");
        rig.Store("Port", "cmbPortParity_ItemIndex", "4");
        rig.Store("Port", "cmbDataBits_ItemIndex", "2");
        rig.Store("Port", "cmbPortNumber_ItemIndex", "3");
        // The file's index is not the position in the list: 12 means 256000, which stands at
        // position 15 counted from 0.
        rig.Store("Port", "cmbPortSpeed_ItemIndex", "12");
        rig.Store("Common", "rgpUser_ItemIndex", "0");
        rig.Store("Common", "rgpSource_ItemIndex", "1");
        rig.Store("Common", "cgbAutoStart_Checked", "1");
        // Stays off, since 1 would make FormCreate start recording and open the port.
        rig.Store("Common", "cbxStartLog_Checked", "0");
        rig.Store("Common", "cbxAnimate_Checked", "1");
        rig.Store("Common", "cbxSysTray_Checked", "0");
        // Taken before the dialog exists, as the reference for the byte comparison at the end.
        const QByteArray before = ostrel::test::ReadFile(rig.services.SettingsFile);

        TfrmSetup& form = rig.Start();
        form.FormCreate();

        QCOMPARE(Shown(form),
                 (QStringList{"0", "1", "0", "0", "1", "1", "0", "3", "COM4", "256000", "6 бит",
                              "Пробел (0)", "2", folder, QStringLiteral("Станция-"), "XON/XOFF",
                              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"}));
        // Enabled here because cgbAutoStart_Checked is 1.
        QVERIFY(form.rgpSource->isEnabled());
        QVERIFY(!rig.main->TrayIcon->Visible());
        QCOMPARE(rig.main->TrayIcon->IconUsed(), TOIconUsed::iuAnimate);
        QCOMPARE(rig.port->BaudRate(), TBaudRate::_256000);
        QCOMPARE(rig.port->CommPort(), TCommPort::Com4);
        QCOMPARE(rig.port->DataBits(), TDataBits::_6);
        QCOMPARE(rig.port->Parity(), TParity::Space);
        QCOMPARE(rig.port->StopBits(), TStopBits::_2);
        QCOMPARE(rig.port->FlowControl(), TFlowControl::XonXoff);

        rig.Show();
        PressButton(form, Press::Ok);
        // Saving must replace values in place. A file rewritten in the dialog's own key order
        // would hold the same settings but differ in its bytes, because the keys were stored in
        // reverse.
        QCOMPARE(ostrel::test::ReadFile(rig.services.SettingsFile), before);
    }

    void IndexOutsideItems_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("written");
        // `shown` is the index the control must display and `written` the text that OK must store
        // in place of `stored`.
        const auto row = [](const char* name, const char* section, const char* key,
                            const char* stored, int shown, const char* written) {
            QTest::newRow(name) << QString::fromLatin1(section) << QString::fromLatin1(key)
                                << QString::fromLatin1(stored) << shown
                                << QString::fromLatin1(written);
        };
        // Radio groups clamp to their last button: with four name formats 9 becomes 3, and with
        // two sources 2 becomes 1. Anything below -1 becomes -1, no button.
        row("name format past the end", "Log", "rgpLogName_ItemIndex", "9", 3, "3");
        row("name format below -1", "Log", "rgpLogName_ItemIndex", "-5", -1, "-1");
        row("source past the end", "Common", "rgpSource_ItemIndex", "2", 1, "1");
        // Lists do not clamp. An index outside their items, on either side, leaves nothing
        // selected, so 20 is shown and written back as -1.
        row("speed past the end", "Port", "cmbPortSpeed_ItemIndex", "20", -1, "-1");
        row("port past the end", "Port", "cmbPortNumber_ItemIndex", "4", -1, "-1");
        row("data bits negative", "Port", "cmbDataBits_ItemIndex", "-2", -1, "-1");
        row("parity past the end", "Port", "cmbPortParity_ItemIndex", "5", -1, "-1");
        row("stop bits past the end", "Port", "cmbStopBits_ItemIndex", "3", -1, "-1");
        row("flow control past the end", "Port", "cmbFlowControl_ItemIndex", "3", -1, "-1");
    }
    void IndexOutsideItems() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(QString, written);
        Rig rig;
        TIniFile(rig.services.SettingsFile).WriteString(section, key, stored);
        TfrmSetup& form = rig.Start();
        // Puts the port on COM3, so the row storing port index 4 passes only if FormCreate itself
        // sets COM1.
        rig.ScramblePort();
        form.FormCreate();

        // The readers look at the controls when called, so one entry serves both before and after
        // the dialog is shown.
        const std::map<QString, std::function<int()>> shownIndex = {
            {"rgpLogName_ItemIndex", [&] { return CheckedButton(form.rgpLogName); }},
            {"rgpSource_ItemIndex", [&] { return CheckedButton(form.rgpSource); }},
            {"cmbPortSpeed_ItemIndex", [&] { return form.cmbPortSpeed->currentIndex(); }},
            {"cmbPortNumber_ItemIndex", [&] { return form.cmbPortNumber->currentIndex(); }},
            {"cmbDataBits_ItemIndex", [&] { return form.cmbDataBits->currentIndex(); }},
            {"cmbPortParity_ItemIndex", [&] { return form.cmbPortParity->currentIndex(); }},
            {"cmbStopBits_ItemIndex", [&] { return form.cmbStopBits->currentIndex(); }},
            {"cmbFlowControl_ItemIndex", [&] { return form.cmbFlowControl->currentIndex(); }},
        };
        QCOMPARE(shownIndex.at(key)(), shown);
        // A list showing nothing hands its default on, never an index outside its items.
        QCOMPARE(rig.port->BaudRate(), TBaudRate::___9600);
        QCOMPARE(rig.port->CommPort(), TCommPort::Com1);
        QCOMPARE(rig.port->DataBits(), TDataBits::_8);
        QCOMPARE(rig.port->Parity(), TParity::None);
        QCOMPARE(rig.port->StopBits(), TStopBits::_1);
        QCOMPARE(rig.port->FlowControl(), TFlowControl::None);

        // Showing reads the file again, and the bad index is still in it, so the same correction
        // has to happen a second time.
        rig.Show();
        QCOMPARE(shownIndex.at(key)(), shown);
        PressButton(form, Press::Ok);
        // An absent key would read as an empty string and match no row, so this also proves that
        // the key was written.
        QCOMPARE(TIniFile(rig.services.SettingsFile).ReadString(section, key, {}), written);
    }

    void AppliedSettingsReachTheEngineAndTheDevices_data() {
        // The same two ways to apply.
        FirstStartUsesDefaultsAndSavesEveryKeyInOrder_data();
    }
    void AppliedSettingsReachTheEngineAndTheDevices() {
        QFETCH(Press, press);
        Rig rig;
        TfrmSetup& form = rig.Start();
        // Empty until the signal arrives, so the check after FormCreate proves that loading alone
        // emits it.
        std::optional<Settings> applied;
        connect(&form, &TfrmSetup::SettingsApplied, this,
                [&applied](const Settings& settings) { applied = settings; });
        form.FormCreate();
        QVERIFY(applied);
        QCOMPARE(applied->Devices[0], QStringLiteral("/dev/ttyS0"));
        rig.Show();
        const QString folder = rig.dir.File(QStringLiteral("Станция"));
        form.edtLogPath->setText(folder);
        form.edtLogPrefix->setText(QStringLiteral("PBX-"));
        // The box can be clicked only while its page is current. The text fields around it are set
        // directly and need no page change.
        form.PageControl->setCurrentIndex(2);
        Click(form.cbxDoubleLog);
        form.cmbPortDevice->setEditText(QStringLiteral("ttyUSB3"));

        PressButton(form, press);

        // A bare device name gets "/dev/" in front, so "ttyUSB3" is handed on as "/dev/ttyUSB3".
        QCOMPARE(applied->Devices[0], QStringLiteral("/dev/ttyUSB3"));
        const LogSettings& log = rig.engine->GetLogSettings();
        QCOMPARE(log.Folder, folder);
        QCOMPARE(log.Prefix, QStringLiteral("PBX-"));
        QVERIFY(!log.DoubleLog);
        // Starting the recording shows that the engine uses the new log settings and does not
        // merely hold them.
        rig.engine->ChangeState(TRecordCommand::rcStart);
        // The name is folder, prefix and date from the rig's clock, in the default year, month,
        // day format. The typed folder has no trailing slash, so one is added. The test does not
        // create the folder, so finding the log also shows that it was made.
        QCOMPARE(rig.engine->GetLogFileName(), folder + QStringLiteral("/PBX-20040305.log"));
        QVERIFY(QFile::exists(rig.engine->GetLogFileName()));
    }

    void CancelReloadsCloseBoxKeepsEdits_data() {
        QTest::addColumn<Close>("close");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("Отмена") << Close::Cancel << true;
        QTest::newRow("Escape") << Close::Escape << true;
        QTest::newRow("close box") << Close::CloseBox << false;
    }
    void CancelReloadsCloseBoxKeepsEdits() {
        QFETCH(Close, close);
        QFETCH(bool, reloads);
        Rig rig;
        // Index 8 is 19200, which has a faster rate below it in the list, so the Down key further
        // on really changes the selection.
        rig.Store("Port", "cmbPortSpeed_ItemIndex", "8");
        rig.Store("Log", "edtLogPrefix_Text", "ATS_");
        // Nothing chosen: reloading must clear the button the user picked.
        rig.Store("Log", "rgpLogName_ItemIndex", "-1");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        // Both references are taken before the first edit: what the controls show and the bytes of
        // the file.
        const QStringList fromFile = Shown(form);
        const QByteArray fileBefore = ostrel::test::ReadFile(rig.services.SettingsFile);

        Click(form.cbxSysTray);
        Click(form.cbxStartLog);
        form.PageControl->setCurrentIndex(1);
        QTest::keyClick(form.cmbPortSpeed, Qt::Key_Down);
        form.PageControl->setCurrentIndex(2);
        Click(form.cbxDoubleLog);
        Click(form.rgpLogName->Button(3));
        form.edtLogPrefix->setFocus();
        QTest::keyClicks(form.edtLogPrefix, QStringLiteral("X"));
        const QStringList edited = Shown(form);
        QCOMPARE(edited.size(), fromFile.size());
        // Positions in Shown of the six edited controls: tray, start of recording, double log,
        // name format, speed and prefix. If an edit had not taken effect, the later comparison
        // with the file's values would prove nothing.
        for (int index : {0, 2, 3, 7, 9, 14})
            QVERIFY2(edited[index] != fromFile[index], qPrintable(edited[index]));

        switch (close) {
        case Close::Cancel:
            Click(form.btnCancel);
            break;
        case Close::Escape:
            // Sent to the focused text field, as a user's key would be, so the key has to pass
            // from the field up to the dialog.
            QTest::keyClick(form.edtLogPrefix, Qt::Key_Escape);
            break;
        case Close::CloseBox:
            QVERIFY(form.close());
            break;
        }

        QVERIFY(!form.isVisible());
        // The result is the same for all three ways; only the contents of the controls tell them
        // apart.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(Shown(form), reloads ? fromFile : edited);
        // Nothing saved and nothing applied.
        QCOMPARE(ostrel::test::ReadFile(rig.services.SettingsFile), fileBefore);
        // The engine must still hold what the file says, not the edited prefix, name format or
        // double log.
        QVERIFY(rig.engine->GetLogSettings() ==
                LoadSettings(rig.services.SettingsFile, rig.services.ProgramFolder).Log);
        // 19200 came from FormCreate; the faster rate selected with the Down key must not have
        // reached the port.
        QCOMPARE(rig.port->BaudRate(), TBaudRate::__19200);
        // The tray box was switched off in the dialog, yet the icon stays because nothing was
        // applied.
        QVERIFY(rig.main->TrayIcon->Visible());

        rig.Show();
        // Edits kept by the close box last only until the next showing, which reads the file
        // again.
        QCOMPARE(Shown(form), fromFile);
    }

    // A permission or a path that is no port: waiting would not mend it. The window still
    // shows the stopped state, not a blank panel and the tray's first picture.
    void FormCreateRaisesWhenThePortWillNotOpen() {
        Rig rig;
        rig.Store("Common", "cbxStartLog_Checked", "1");
        TfrmSetup& form = rig.Start();
        // Set after Start and before FormCreate, which makes the attempt to open the port.
        rig.port->NextOpen = FakeCommPort::OpenOutcome::Raises;
        // The error leaves FormCreate as an exception, so the caller has to handle it; a missing
        // device, in the next test, does not throw.
        QVERIFY_THROWS_EXCEPTION(ECommsError, form.FormCreate());
        QCOMPARE(rig.engine->State(), TRecordState::rsStopped);
        // One attempt only: this kind of failure is not retried.
        QCOMPARE(rig.port->Opens, 1);
        QCOMPARE(rig.main->StatusBar->PanelText(0), QStringLiteral("Процесс остановлен"));
        QCOMPARE(rig.main->TrayIcon->Hint(), QStringLiteral("Процесс остановлен"));
        QCOMPARE(rig.main->TrayIcon->IconIndex(), 3);
    }

    // The adapter is plugged in after the program started at login: no box, the window says
    // what it waits for, and recording begins when the device comes.
    void FormCreateWaitsForADeviceThatIsNotThereYet() {
        Rig rig;
        rig.Store("Common", "cbxStartLog_Checked", "1");
        TfrmSetup& form = rig.Start();
        // Missing is the outcome that leads to waiting; Raises, in the test above, ends in an
        // exception.
        rig.port->NextOpen = FakeCommPort::OpenOutcome::Missing;
        form.FormCreate();
        QCOMPARE(rig.dialogs.Errors, QStringList());
        const QString waiting = QStringLiteral("Ожидание устройства COM1");
        QCOMPARE(rig.main->StatusBar->PanelText(0), waiting);
        QCOMPARE(rig.main->TrayIcon->Hint(), waiting);
        // Copies of a Qt image share their cache key, so equal keys show that the tray has this
        // very picture without comparing pixels.
        const qint64 mark = rig.main->imgStateTray->Icon(4).cacheKey();
        QCOMPARE(rig.main->TrayIcon->GetIconHandle().cacheKey(), mark);

        // The tick is called directly, so the test does not wait for a timer. With the device
        // still absent it must leave the waiting state and its message alone.
        rig.engine->ReconnectTimerTick();
        QCOMPARE(rig.main->StatusBar->PanelText(0), waiting);
        rig.port->NextOpen = FakeCommPort::OpenOutcome::Opens;
        // The device is there now, so this same tick opens the port and starts recording with no
        // action from the user.
        rig.engine->ReconnectTimerTick();
        QCOMPARE(rig.main->StatusBar->PanelText(0), QStringLiteral("Процесс запущен"));
        QCOMPARE(rig.main->TrayIcon->Hint(), QStringLiteral("Процесс запущен"));
        QVERIFY(rig.main->TrayIcon->GetIconHandle().cacheKey() != mark);
        rig.port->Deliver("came late");
        // The text was delivered without a line end; the log closes the line with CR LF.
        QCOMPARE(ostrel::test::ReadFile(rig.engine->GetLogFileName()), QByteArray("came late\r\n"));
        // No error box appeared at any point, neither while waiting nor when the device came.
        QCOMPARE(rig.dialogs.Errors, QStringList());
    }

    void UnwritableSettingsFile_data() {
        QTest::addColumn<Press>("press");
        QTest::newRow("OK closes") << Press::Ok;
        QTest::newRow("Применить stays") << Press::Apply;
    }
    void UnwritableSettingsFile() {
        QFETCH(Press, press);
        // The settings file is to lie in a folder named "blocker", but the next line creates a
        // plain file of that name. The path then cannot be opened, whatever rights the user
        // running the test has.
        Rig rig(QStringLiteral("blocker/ostrel.ini"));
        ostrel::test::WriteFile(rig.dir.File(QStringLiteral("blocker")), "a file, not a folder");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        // One step down from the default 9600 is 14400, the rate expected on the port below.
        QTest::keyClick(form.cmbPortSpeed, Qt::Key_Down);

        PressButton(form, press);
        QCOMPARE(rig.dialogs.Errors,
                 QStringList{QStringLiteral("Не удаётся записать в ") + rig.services.SettingsFile +
                             QStringLiteral("\nNot a directory")});
        // Settings are applied before they are saved, so the new rate holds for this run even
        // though the file could not be written.
        QCOMPARE(rig.port->BaudRate(), TBaudRate::__14400);
        QCOMPARE(form.isVisible(), press == Press::Apply);
        // A failed save does not keep the dialog open: OK still accepts and closes it after the
        // message.
        if (press == Press::Ok)
            QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void AutoStartRunsBetweenApplyAndSave_data() {
        QTest::addColumn<Press>("press");
        QTest::addColumn<bool>("fails");
        QTest::newRow("OK") << Press::Ok << false;
        QTest::newRow("OK, registration fails") << Press::Ok << true;
        QTest::newRow("Применить, registration fails") << Press::Apply << true;
    }
    void AutoStartRunsBetweenApplyAndSave() {
        QFETCH(Press, press);
        QFETCH(bool, fails);

        // Records the state of the file and the port at the moment the dialog calls
        // UpdateAutoStart, which shows where in the sequence that call stands. It inherits the
        // constructors so that Start can build it in place of TfrmSetup.
        struct Probe : TfrmSetup {
            using TfrmSetup::TfrmSetup;
            void UpdateAutoStart() override {
                ++Calls;
                FileExisted = QFile::exists(SettingsFile);
                SpeedThen = Port->BaudRate();
                // Thrown only after the state is recorded, so the failing rows can check the order
                // as well.
                if (Fails)
                    throw Exception(QStringLiteral("Автозагрузка недоступна"));
            }
            // SettingsFile and Port must be set before a button is pressed, since the override
            // uses both. FileExisted and SpeedThen start with values the test rejects, so they
            // cannot pass by being left untouched.
            QString SettingsFile;
            const FakeCommPort* Port = nullptr;
            bool Fails = false;
            int Calls = 0;
            bool FileExisted = true;
            TBaudRate SpeedThen = TBaudRate::____110;
        };
        Rig rig;
        Probe& form = rig.Start<Probe>();
        form.SettingsFile = rig.services.SettingsFile;
        form.Port = rig.port;
        form.Fails = fails;
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QTest::keyClick(form.cmbPortSpeed, Qt::Key_Up);

        PressButton(form, press);
        // One call in all, although FormCreate applied the settings too: only the button updates
        // the autostart.
        QCOMPARE(form.Calls, 1);
        // One step up from 9600 is 4800, and the port already had it when the autostart was
        // updated.
        QCOMPARE(form.SpeedThen, TBaudRate::___4800);
        QVERIFY(!form.FileExisted);
        // A failed registration stops the sequence before saving, so no file appears, while the
        // applied rate stays on the port.
        QCOMPARE(QFile::exists(rig.services.SettingsFile), !fails);
        QCOMPARE(rig.dialogs.Errors,
                 fails ? QStringList{QStringLiteral("Автозагрузка недоступна")} : QStringList{});
        // The failure is reported in a box and does not change whether the dialog closes.
        QCOMPARE(form.isVisible(), press == Press::Apply);
    }

    void AlarmCommandThatDoesNotSplitIsRefused_data() {
        QTest::addColumn<Press>("press");
        QTest::newRow("OK") << Press::Ok;
        QTest::newRow("Применить") << Press::Apply;
    }
    void AlarmCommandThatDoesNotSplitIsRefused() {
        QFETCH(Press, press);
        Rig rig;
        const QString earlier = QStringLiteral("/usr/bin/logger -t ostrel");
        rig.Store("Signals", "edtAlarmCommand_Text", earlier);
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        // An unrelated change that is valid by itself; it shows that the refusal covers all the
        // settings, not just the faulty field.
        QTest::keyClick(form.cmbPortSpeed, Qt::Key_Down);
        // The single quote before "ops" is never closed, so the command cannot be split into
        // words.
        form.edtAlarmCommand->setText(QStringLiteral("/usr/local/bin/page 'ops team"));

        PressButton(form, press);
        QCOMPARE(rig.dialogs.Errors,
                 QStringList{QStringLiteral("«Команда при сигнале и по его окончании» не делится "
                                            "на слова: одинарная кавычка не закрыта.\n"
                                            "Настройки не применены и не сохранены.")});
        // Nothing applied or saved; the dialog shows the field with what was typed.
        QVERIFY(form.isVisible());
        // The check comes before applying and saving, so file and engine both keep the earlier
        // command, and the speed has no key at all.
        QCOMPARE(rig.Stored("Signals", "edtAlarmCommand_Text"), earlier);
        QCOMPARE(rig.Stored("Port", "cmbPortSpeed_ItemIndex"), QStringLiteral("<missing>"));
        QCOMPARE(rig.engine->GetSignalSettings().AlarmCommand, earlier);
        QCOMPARE(rig.port->BaudRate(), TBaudRate::___9600);
        // The dialog must turn to the page that holds the field and focus it, so the user lands on
        // the text to correct.
        QCOMPARE(form.PageControl->currentWidget(), form.edtAlarmCommand->parentWidget());
        QCOMPARE(form.focusWidget(), form.edtAlarmCommand);
        QCOMPARE(form.edtAlarmCommand->text(), QStringLiteral("/usr/local/bin/page 'ops team"));

        // With the quote closed the command splits into two words, the program and "ops team".
        const QString mended = QStringLiteral("/usr/local/bin/page 'ops team'");
        form.edtAlarmCommand->setText(mended);
        PressButton(form, press);
        // Still the one message from the first press, so the second was accepted. It also applies
        // the speed change that had been waiting since then.
        QCOMPARE(rig.dialogs.Errors.size(), 1);
        QCOMPARE(rig.Stored("Signals", "edtAlarmCommand_Text"), mended);
        QCOMPARE(rig.engine->GetSignalSettings().AlarmCommand, mended);
        QCOMPARE(rig.port->BaudRate(), TBaudRate::__14400);
        QCOMPARE(form.isVisible(), press == Press::Apply);
    }
};

int main(int argc, char** argv) {
    // Widget tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform when this object is constructed, so the variable has to be set before
    // it. Widgets need the application object, so it comes before the test.
    QApplication application(argc, argv);
    SetupFormTest test;
    return ostrel::test::RunWidgetTest(test, argc, argv);
}

#include "setup_form_test.moc"
