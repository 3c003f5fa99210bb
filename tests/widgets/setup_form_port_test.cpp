#include "support/widget_test_main.h"
#include "widgets/setup_form_rig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace ostrel;
using namespace ostrel::test;

class SetupFormPortTest : public QObject {
    Q_OBJECT

private slots:
    void PortListNamesItsDevice() {
        Rig rig;
        rig.Store("Devices", "COM2", "/dev/ttyUSB0");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        QCOMPARE(form.cmbPortNumber->toolTip(), QStringLiteral("/dev/ttyS0"));
        form.PageControl->setCurrentIndex(1);
        QTest::keyClick(form.cmbPortNumber, Qt::Key_Down);
        QCOMPARE(form.cmbPortNumber->toolTip(), QStringLiteral("/dev/ttyUSB0"));

        // The field is read afresh at the next showing; the port's hint names the device this
        // run opens, which a hand edit changes at the next run only.
        form.close();
        rig.Store("Devices", "COM2", "/dev/ttyACM1");
        rig.Show();
        QCOMPARE(form.cmbPortNumber->currentText(), QStringLiteral("COM1"));
        rig.setup->cmbPortNumber->setCurrentIndex(1);
        QCOMPARE(form.cmbPortDevice->currentText(), QStringLiteral("/dev/ttyACM1"));
        QCOMPARE(form.cmbPortNumber->toolTip(), QStringLiteral("/dev/ttyUSB0"));
    }

    // The ports found are offered with their descriptions; the field takes the path, and
    // each port name keeps its own device until OK writes them under "Devices".
    void DeviceFieldOffersPortsAndStoresPaths() {
        const QString byId =
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5-if00-port0");
        Rig rig;
        rig.ports.Listed = {{byId, "ttyUSB0", "FT232R USB UART", "FTDI"},
                            {"/dev/ttyACM0", "ttyACM0", "", "Arduino"},
                            {"/dev/ttyS0", "ttyS0", "", ""}};
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QCOMPARE(rig.ports.Reads, 0); // nothing is looked for before the dialog opens
        rig.Show();
        QCOMPARE(rig.ports.Reads, 1);
        form.PageControl->setCurrentIndex(1);
        QComboBox* device = form.cmbPortDevice;
        QCOMPARE(device->count(), 3);
        // A caption is the short name, then a dash and the description with the maker in brackets.
        // Without a description the maker alone follows the dash, and with neither only the name
        // remains.
        QCOMPARE(device->itemText(0), QStringLiteral("ttyUSB0 — FT232R USB UART (FTDI)"));
        QCOMPARE(device->itemText(1), QStringLiteral("ttyACM0 — Arduino"));
        QCOMPARE(device->itemText(2), QStringLiteral("ttyS0"));
        QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyS0"));

        // Chosen from the list: the stable path, not the caption.
        device->setFocus();
        // Down takes row 0 although the field already shows the path belonging to row 2; a path in
        // the field does not select its row.
        QTest::keyClick(device, Qt::Key_Down);
        QCOMPARE(device->currentText(), byId);
        QCOMPARE(device->toolTip(), byId);

        // COM2 gets a typed name; COM1 keeps its choice meanwhile.
        QTest::keyClick(form.cmbPortNumber, Qt::Key_Down);
        // Changing the port name swaps the field to that port's device, here the default of COM2,
        // while the choice made for COM1 is held in the form.
        QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyS1"));
        device->lineEdit()->selectAll();
        QTest::keyClicks(device, QStringLiteral(" ttyACM3 "));
        QCOMPARE(device->count(), 3); // typing adds nothing to the list
        PressButton(form, Press::Ok);
        // OK saves the devices of all edited ports, not just of the one showing: COM2 is current,
        // yet COM1 is written too.
        QCOMPARE(rig.Stored("Devices", "COM1"), byId);
        // The typed name is trimmed and given the directory: " ttyACM3 " becomes /dev/ttyACM3.
        QCOMPARE(rig.Stored("Devices", "COM2"), QStringLiteral("/dev/ttyACM3"));
        // A port that was not touched gets no entry, so it goes on using its default.
        QCOMPARE(rig.Stored("Devices", "COM3"), QStringLiteral("<missing>"));
        QCOMPARE(form.cmbPortNumber->toolTip(), QStringLiteral("/dev/ttyACM3"));

        // Shown again from the file.
        rig.Store("Devices", "COM1", "/dev/ttyUSB7");
        rig.Show();
        QCOMPARE(rig.ports.Reads, 2);
        QCOMPARE(form.cmbPortNumber->currentText(), QStringLiteral("COM2"));
        QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyACM3"));
        form.cmbPortNumber->setCurrentIndex(0);
        QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyUSB7"));

        // "Отмена" drops an edited device.
        device->setEditText(QStringLiteral("/dev/ttyUSB9"));
        Click(form.btnCancel);
        QCOMPARE(rig.Stored("Devices", "COM1"), QStringLiteral("/dev/ttyUSB7"));
        // Cancelling also undoes the switch to COM1: the field is back on the device of COM2, the
        // port name last saved.
        QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyACM3"));
    }

    void RefreshReadsThePortsAgainAndKeepsTheField() {
        Rig rig;
        rig.Store("Devices", "COM1", "/dev/ttyUSB4");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QCOMPARE(form.cmbPortDevice->count(), 0);

        rig.ports.Listed = {{"/dev/ttyUSB0", "ttyUSB0", "CP2102 USB to UART", "Silicon Labs"}};
        Click(form.btnRefreshPorts);
        // One read came from the showing and one from the button.
        QCOMPARE(rig.ports.Reads, 2);
        QCOMPARE(form.cmbPortDevice->count(), 1);
        QCOMPARE(form.cmbPortDevice->itemData(0).toString(), QStringLiteral("/dev/ttyUSB0"));
        // QComboBox makes the first item current when an empty box is filled, which would replace
        // the path. The refresh has to keep the field's text, even when that device is not in the
        // list.
        QCOMPARE(form.cmbPortDevice->currentText(), QStringLiteral("/dev/ttyUSB4"));

        // Unplugged: the list empties, the path stays.
        rig.ports.Listed.clear();
        Click(form.btnRefreshPorts);
        QCOMPARE(form.cmbPortDevice->count(), 0);
        QCOMPARE(form.cmbPortDevice->currentText(), QStringLiteral("/dev/ttyUSB4"));
        PressButton(form, Press::Apply);
        QCOMPARE(rig.Stored("Devices", "COM1"), QStringLiteral("/dev/ttyUSB4"));
    }

    // No ports found, or no catalog at all: the field still takes a path; an empty field
    // is the port's default device, never an empty one.
    void WithoutListTheFieldStillTakesAPath_data() {
        QTest::addColumn<bool>("catalog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A full path is stored as typed, inner spaces included, a bare name gains "/dev/", and
        // blanks count as nothing typed.
        QTest::newRow("empty list") << true << "/dev/pts/7"
                                    << "/dev/pts/7";
        QTest::newRow("no catalog") << false << "/tmp/ostrel port"
                                    << "/tmp/ostrel port";
        QTest::newRow("bare name") << true << "ttyAMA0"
                                   << "/dev/ttyAMA0";
        QTest::newRow("nothing typed") << true << "  "
                                       << "/dev/ttyS2";
    }
    void WithoutListTheFieldStillTakesAPath() {
        QFETCH(bool, catalog);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Rig rig;
        if (!catalog)
            rig.services.Ports = nullptr;
        // The stored index counts from zero, so 2 selects COM3. That is why the result is read
        // under "COM3" and the blank row expects /dev/ttyS2.
        rig.Store("Port", "cmbPortNumber_ItemIndex", "2");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QCOMPARE(form.cmbPortDevice->count(), 0);
        form.cmbPortDevice->lineEdit()->selectAll();
        QTest::keyClicks(form.cmbPortDevice, typed);
        PressButton(form, Press::Ok);
        QCOMPARE(rig.Stored("Devices", "COM3"), stored);
        // The field now shows the stored form of the path, not the text that was typed.
        rig.Show();
        QCOMPARE(form.cmbPortDevice->currentText(), stored);
    }

    // A port that is open keeps its settings; the dialog says when a change waits for the
    // next start, also after it was applied and at the next showing.
    void PortChangeWhileRecordingSaysWhenItTakesEffect() {
        Rig rig;
        // Makes FormCreate start recording, so the port is already open when the dialog appears.
        rig.Store("Common", "cbxStartLog_Checked", "1");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QCOMPARE(rig.engine->State(), TRecordState::rsStarted);
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QVERIFY(!form.lblPortNotice->isVisible());

        QTest::keyClick(form.cmbFlowControl, Qt::Key_Down);
        QVERIFY(form.lblPortNotice->isVisible());
        // Going back to the original value hides the notice: it depends on whether the settings
        // differ, not on whether something was edited.
        QTest::keyClick(form.cmbFlowControl, Qt::Key_Up);
        QVERIFY(!form.lblPortNotice->isVisible());
        form.cmbPortDevice->setEditText(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(form.lblPortNotice->isVisible());

        PressButton(form, Press::Ok);
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        // Saving does not clear the notice, because the open port still runs with the device it
        // was started with.
        QVERIFY(form.lblPortNotice->isVisible());
        // Stopped, the next start takes the new settings: nothing to say.
        rig.engine->ChangeState(TRecordCommand::rcStop);
        // Closed first, so that the following Show counts as a new showing and looks at the
        // engine's state again.
        form.close();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QVERIFY(!form.lblPortNotice->isVisible());
        // With recording stopped even an unsaved change raises no notice.
        QTest::keyClick(form.cmbPortSpeed, Qt::Key_Down);
        QVERIFY(!form.lblPortNotice->isVisible());
    }

    // The rates read in ascending order while the file keeps each one's index of old.
    void SpeedListKeepsItsIndicesAndGainsTheFastRates() {
        Rig rig;
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QStringList shown;
        for (int item = 0; item < form.cmbPortSpeed->count(); ++item)
            shown << form.cmbPortSpeed->itemText(item);
        QCOMPARE(shown, (QStringList{"110", "300", "600", "1200", "2400", "4800", "9600", "14400",
                                     "19200", "38400", "56000", "57600", "115200", "128000",
                                     "230400", "256000", "460800", "921600"}));
        const struct {
            const char* Stored;
            const char* Shown;
            TBaudRate Rate;
        } indices[] = {
            {"0", "110", TBaudRate::____110},     {"6", "9600", TBaudRate::___9600},
            {"10", "56000", TBaudRate::__56000},  {"11", "128000", TBaudRate::_128000},
            {"12", "256000", TBaudRate::_256000}, {"13", "57600", TBaudRate::__57600},
            {"14", "115200", TBaudRate::_115200}, {"17", "921600", TBaudRate::_921600},
        };
        for (const auto& each : indices) {
            form.close();
            rig.Store("Port", "cmbPortSpeed_ItemIndex", each.Stored);
            rig.Show();
            QCOMPARE(form.cmbPortSpeed->currentText(), QString::fromUtf8(each.Shown));
            PressButton(form, Press::Apply);
            QCOMPARE(rig.port->BaudRate(), each.Rate);
            QCOMPARE(rig.Stored("Port", "cmbPortSpeed_ItemIndex"), QString::fromUtf8(each.Stored));
            // A file without a typed speed gets no key for one.
            QCOMPARE(rig.Stored("Port", "cmbPortSpeed_Text"), QStringLiteral("<missing>"));
        }
        // Picked from the list by its place, stored by its index.
        form.cmbPortSpeed->setCurrentIndex(form.cmbPortSpeed->findText(QStringLiteral("57600")));
        PressButton(form, Press::Apply);
        QCOMPARE(rig.Stored("Port", "cmbPortSpeed_ItemIndex"), QStringLiteral("13"));
    }

    // A rate typed in goes to its own key and to the port; one of the list's is stored by its
    // index; emptied, the key says none.
    void TypedSpeed() {
        Rig rig;
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        const struct {
            const char* Typed;
            const char* Index;
            const char* Custom;
            TBaudRate Rate;
            std::int32_t PortCustom;
        } typed[] = {
            {"250000", "-1", "250000", TBaudRate::___9600, 250000},
            {"1000000", "-1", "1000000", TBaudRate::___9600, 1000000},
            {"115200", "14", "0", TBaudRate::_115200, 0},
            {"", "-1", "0", TBaudRate::___9600, 0},
        };
        for (const auto& each : typed) {
            form.cmbPortSpeed->lineEdit()->selectAll();
            if (*each.Typed)
                QTest::keyClicks(form.cmbPortSpeed->lineEdit(), QString::fromUtf8(each.Typed));
            else
                QTest::keyClick(form.cmbPortSpeed->lineEdit(), Qt::Key_Delete);
            PressButton(form, Press::Apply);
            QCOMPARE(rig.Stored("Port", "cmbPortSpeed_ItemIndex"), QString::fromUtf8(each.Index));
            QCOMPARE(rig.Stored("Port", "cmbPortSpeed_Text"), QString::fromUtf8(each.Custom));
            QCOMPARE(rig.port->BaudRate(), each.Rate);
            QCOMPARE(rig.port->CustomBaudRate(), each.PortCustom);
        }
        // Letters are not taken; a typed rate is shown again as typed.
        form.cmbPortSpeed->lineEdit()->selectAll();
        QTest::keyClicks(form.cmbPortSpeed->lineEdit(), QStringLiteral("fast500000"));
        QCOMPARE(form.cmbPortSpeed->currentText(), QStringLiteral("500000"));
        PressButton(form, Press::Ok);
        rig.Show();
        QCOMPARE(form.cmbPortSpeed->currentText(), QStringLiteral("500000"));
        QCOMPARE(rig.port->CustomBaudRate(), 500000);
    }

    // The lists read in the interface's language; the copy says it is the window's text.
    void ListWordsAndTheCopysCaption() {
        Rig rig;
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QStringList parity;
        for (int item = 0; item < form.cmbPortParity->count(); ++item)
            parity << form.cmbPortParity->itemText(item);
        QCOMPARE(parity, (QStringList{"Нет", "Нечёт", "Чёт", "Маркер (1)", "Пробел (0)"}));
        QCOMPARE(form.cmbFlowControl->itemText(0), QStringLiteral("Нет"));
        QCOMPARE(form.cbxDoubleLog->text(),
                 QStringLiteral("Копия текста окна (.txt) рядом с log-файлом"));
        QVERIFY(
            form.cbxDoubleLog->toolTip().contains(QStringLiteral("с набранными в нём правками")));
    }
};

int main(int argc, char** argv) {
    // Widget tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetupFormPortTest test;
    return ostrel::test::RunWidgetTest(test, argc, argv);
}

#include "setup_form_port_test.moc"
