#include "controls/check_group_box.h"
#include "controls/radio_group.h"
#include "controls/zor_tray.h"
#include "engine/engine.h"
#include "fakes/fake_comm_port.h"
#include "fakes/fake_port_catalog.h"
#include "fakes/manual_clock.h"
#include "fakes/recording_notify_area.h"
#include "fakes/scripted_dialogs.h"
#include "forms/main_form.h"
#include "forms/setup_form.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "serial/comms_error.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace ostrel;
using ostrel::test::FakeCommPort;

namespace {

enum class Close { Cancel, Escape, CloseBox };
enum class Press { Ok, Apply };

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Close)
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(ostrel::TOIconUsed)

namespace {

// The engine, the main window and the dialog on a temporary program folder, with a fake
// port, a recording tray and scripted dialogs.
struct Rig {
    // `settingsFile` relative to the folder; the settings file beside the program by default.
    explicit Rig(const QString& settingsFile = QStringLiteral("ostrel.ini")) {
        services.SettingsFile = dir.File(settingsFile);
        services.ProgramPath = dir.File(QStringLiteral("ostrel"));
        services.ProgramFolder = dir.Path() + u'/';
        services.Time = &clock;
        services.Dialogs = &dialogs;
        services.Shell = &shell;
        services.Tray = &tray;
        services.Ports = &ports;
    }

    ~Rig() {
        setup.reset();
        main.reset();
    }

    // The start-up order of the program: engine, main window, dialog.
    template <typename Form = TfrmSetup> Form& Start() {
        EngineEnvironment environment;
        environment.Log = LoadSettings(services.SettingsFile, services.ProgramFolder).Log;
        environment.Clock = &clock;
        environment.Files = &files;
        environment.CreatePort = test::FakePortMaker(port);
        engine = std::make_unique<TCEngine>(std::move(environment));
        main = std::make_unique<TfrmMain>(*engine, services);
        engine->SetView(main.get());
        auto form = std::make_unique<Form>(*engine, *main, services);
        Form& result = *form;
        setup = std::move(form);
        main->SetSetupForm(setup.get());
        return result;
    }

    // Line settings none of the stored ones use, so a hand-over shows.
    void ScramblePort() const {
        port->SetBaudRate(TBaudRate::____110);
        port->SetCommPort(TCommPort::Com3);
        port->SetDataBits(TDataBits::_5);
        port->SetParity(TParity::Mark);
        port->SetStopBits(TStopBits::_1_5);
        port->SetFlowControl(TFlowControl::RtsCts);
    }

    void Store(const char* section, const char* key, const QString& value) const {
        TIniFile(services.SettingsFile)
            .WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    QString Stored(const char* section, const char* key) const {
        return TIniFile(services.SettingsFile)
            .ReadString(QString::fromLatin1(section), QString::fromLatin1(key),
                        QStringLiteral("<missing>"));
    }
    // "Section/key=value" for every key line, in file order.
    QStringList StoredLines() const {
        QStringList lines;
        QString section;
        const QString text = QString::fromUtf8(ostrel::test::ReadFile(services.SettingsFile));
        for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
            line = line.trimmed();
            if (line.startsWith(u'['))
                section = line.mid(1, line.size() - 2);
            else if (!line.isEmpty())
                lines << section + u'/' + line;
        }
        return lines;
    }

    void Show() const {
        setup->show();
        QVERIFY(QTest::qWaitForWindowExposed(setup.get()));
    }

    ostrel::test::TempDir dir;
    ostrel::test::ManualClock clock;
    PosixFileSystem files;
    ostrel::test::ScriptedDialogs dialogs;
    ostrel::test::RecordingShellOpen shell;
    ostrel::test::RecordingNotifyArea tray;
    ostrel::test::FakePortCatalog ports;
    FormServices services;
    FakeCommPort* port = nullptr;
    std::unique_ptr<TCEngine> engine;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmSetup> setup;
};

// Which button of a radio group shows as chosen, read from the buttons themselves.
int CheckedButton(const TRadioGroup* group) {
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

QString Name(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        name += u' ' + label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += u' ' + button->text();
    return name;
}

// What a caption needs: its text beside the indicator, with the focus frame around it.
QSize CaptionSize(const QWidget* widget) {
    const QFontMetrics metrics = widget->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A wrapping label needs the height of its lines at its width.
        if (label->wordWrap())
            return {label->minimumSizeHint().width(), label->heightForWidth(label->width())};
        return {metrics.horizontalAdvance(label->text()), metrics.height()};
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const bool radio = qobject_cast<const QRadioButton*>(widget) != nullptr;
    if (!button || (!radio && !qobject_cast<const QCheckBox*>(widget)))
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect text = widget->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, widget);
    const int indicator = widget->style()->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &option, widget);
    return {text.left() + metrics.horizontalAdvance(button->text()) + 2,
            std::max(indicator, metrics.height() + 2)};
}

void Click(QWidget* widget) {
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

void PressButton(TfrmSetup& form, Press press) {
    Click(press == Press::Ok ? form.btnOk : form.btnApply);
}

} // namespace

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
        rig.ScramblePort();
        form.FormCreate();

        QCOMPARE(Shown(form), (QStringList{"1", "0", "0", "1", "0", "-1", "-1", "1", "COM1", "9600",
                                           "8 бит", "None", "1", rig.dir.Path() + "/LogFiles/",
                                           "ATS_", "Нет", "/dev/ttyS0"}));
        QCOMPARE(form.rgpLogName->Button(1)->text(), QStringLiteral("год, месяц, день"));
        QVERIFY(!form.rgpSource->isEnabled());
        QVERIFY(!form.rgpUser->isEnabled());
        QVERIFY(rig.main->TrayIcon->Visible());
        QCOMPARE(rig.main->TrayIcon->IconUsed(), TOIconUsed::iuState);
        QCOMPARE(rig.engine->State(), TRecordState::rsStopped);
        QCOMPARE(rig.port->Opens, 0);
        QCOMPARE(rig.port->BaudRate(), TBaudRate::___9600);
        QCOMPARE(rig.port->CommPort(), TCommPort::Com1);
        QCOMPARE(rig.port->DataBits(), TDataBits::_8);
        QCOMPARE(rig.port->Parity(), TParity::None);
        QCOMPARE(rig.port->StopBits(), TStopBits::_1);
        QCOMPARE(rig.port->FlowControl(), TFlowControl::None);
        QVERIFY(!QFile::exists(rig.services.SettingsFile));

        rig.Show();
        PressButton(form, press);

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
                                        "Devices/COM1=/dev/ttyS0",
                                    }));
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
        rig.Store("Log", "cbxDoubleLog_Checked", "0");
        rig.Store("Log", "rgpLogName_ItemIndex", "3");
        rig.Store("Log", "edtLogPrefix_Text", QStringLiteral("Станция-"));
        rig.Store("Log", "edtLogPath_Text", folder);
        rig.Store("Port", "cmbFlowControl_ItemIndex", "2");
        rig.Store("Port", "cmbStopBits_ItemIndex", "2");
        rig.Store("Port", "cmbPortParity_ItemIndex", "4");
        rig.Store("Port", "cmbDataBits_ItemIndex", "2");
        rig.Store("Port", "cmbPortNumber_ItemIndex", "3");
        rig.Store("Port", "cmbPortSpeed_ItemIndex", "12");
        rig.Store("Common", "rgpUser_ItemIndex", "0");
        rig.Store("Common", "rgpSource_ItemIndex", "1");
        rig.Store("Common", "cgbAutoStart_Checked", "1");
        rig.Store("Common", "cbxStartLog_Checked", "0");
        rig.Store("Common", "cbxAnimate_Checked", "1");
        rig.Store("Common", "cbxSysTray_Checked", "0");
        const QByteArray before = ostrel::test::ReadFile(rig.services.SettingsFile);

        TfrmSetup& form = rig.Start();
        form.FormCreate();

        QCOMPARE(Shown(form),
                 (QStringList{"0", "1", "0", "0", "1", "1", "0", "3", "COM4", "256000", "6 бит",
                              "Space", "2", folder, QStringLiteral("Станция-"), "XON/XOFF",
                              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"}));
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
        QCOMPARE(ostrel::test::ReadFile(rig.services.SettingsFile), before);
    }

    void IndexOutsideItems_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("written");
        const auto row = [](const char* name, const char* section, const char* key,
                            const char* stored, int shown, const char* written) {
            QTest::newRow(name) << QString::fromLatin1(section) << QString::fromLatin1(key)
                                << QString::fromLatin1(stored) << shown
                                << QString::fromLatin1(written);
        };
        row("name format past the end", "Log", "rgpLogName_ItemIndex", "9", 3, "3");
        row("name format below -1", "Log", "rgpLogName_ItemIndex", "-5", -1, "-1");
        row("source past the end", "Common", "rgpSource_ItemIndex", "2", 1, "1");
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
        rig.ScramblePort();
        form.FormCreate();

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

        rig.Show();
        QCOMPARE(shownIndex.at(key)(), shown);
        PressButton(form, Press::Ok);
        QCOMPARE(TIniFile(rig.services.SettingsFile).ReadString(section, key, {}), written);
    }

    void AppliedSettingsReachTheEngineAndTheDevices_data() {
        QTest::addColumn<Press>("press");
        QTest::newRow("OK") << Press::Ok;
        QTest::newRow("Применить") << Press::Apply;
    }
    void AppliedSettingsReachTheEngineAndTheDevices() {
        QFETCH(Press, press);
        Rig rig;
        TfrmSetup& form = rig.Start();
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
        form.PageControl->setCurrentIndex(2);
        Click(form.cbxDoubleLog);
        form.cmbPortDevice->setEditText(QStringLiteral("ttyUSB3"));

        PressButton(form, press);

        QCOMPARE(applied->Devices[0], QStringLiteral("/dev/ttyUSB3"));
        const LogSettings& log = rig.engine->GetLogSettings();
        QCOMPARE(log.Folder, folder);
        QCOMPARE(log.Prefix, QStringLiteral("PBX-"));
        QVERIFY(!log.DoubleLog);
        rig.engine->ChangeState(TRecordCommand::rcStart);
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
        rig.Store("Port", "cmbPortSpeed_ItemIndex", "8");
        rig.Store("Log", "edtLogPrefix_Text", "ATS_");
        // Nothing chosen: reloading must clear the button the user picked.
        rig.Store("Log", "rgpLogName_ItemIndex", "-1");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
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
        for (int index : {0, 2, 3, 7, 9, 14})
            QVERIFY2(edited[index] != fromFile[index], qPrintable(edited[index]));

        switch (close) {
        case Close::Cancel:
            Click(form.btnCancel);
            break;
        case Close::Escape:
            QTest::keyClick(form.edtLogPrefix, Qt::Key_Escape);
            break;
        case Close::CloseBox:
            QVERIFY(form.close());
            break;
        }

        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(Shown(form), reloads ? fromFile : edited);
        // Nothing saved and nothing applied.
        QCOMPARE(ostrel::test::ReadFile(rig.services.SettingsFile), fileBefore);
        QVERIFY(rig.engine->GetLogSettings() ==
                LoadSettings(rig.services.SettingsFile, rig.services.ProgramFolder).Log);
        QCOMPARE(rig.port->BaudRate(), TBaudRate::__19200);
        QVERIFY(rig.main->TrayIcon->Visible());

        rig.Show();
        QCOMPARE(Shown(form), fromFile);
    }

    void RecordingGreysLogControls_data() {
        // The command that asks for each state.
        QTest::addColumn<int>("command");
        QTest::newRow("stopped") << int(TRecordCommand::rcStop);
        QTest::newRow("started") << int(TRecordCommand::rcStart);
        QTest::newRow("paused") << int(TRecordCommand::rcPause);
    }
    void RecordingGreysLogControls() {
        QFETCH(int, command);
        const TRecordState state = TargetState(TRecordCommand(command));
        Rig rig;
        const QString folder = rig.dir.Path() + QStringLiteral("/logs/");
        rig.Store("Common", "cbxStartLog_Checked", state == TRecordState::rsStopped ? "0" : "1");
        rig.Store("Log", "edtLogPath_Text", folder);
        rig.Store("Log", "edtLogPrefix_Text", "REC_");
        rig.Store("Log", "rgpLogName_ItemIndex", "2");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QCOMPARE(rig.engine->State(), state == TRecordState::rsStopped ? TRecordState::rsStopped
                                                                       : TRecordState::rsStarted);
        QCOMPARE(rig.port->IsOpen, state != TRecordState::rsStopped);
        rig.engine->ChangeState(TRecordCommand(command));
        QCOMPARE(rig.engine->State(), state);

        rig.Show();
        const bool stopped = state == TRecordState::rsStopped;
        for (QWidget* control : std::initializer_list<QWidget*>{form.edtLogPath, form.btnFolder,
                                                                form.edtLogPrefix, form.rgpLogName})
            QCOMPARE(control->isEnabled(), stopped);
        QCOMPARE(form.rgpLogName->Button(0)->isEnabled(), stopped);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form.cbxDoubleLog, form.cmbPortNumber, form.cmbPortSpeed, form.cmbDataBits,
                 form.cmbPortParity, form.cmbStopBits})
            QVERIFY(control->isEnabled());

        // Greyed values are still written: the file is gone before OK.
        QVERIFY(QFile::remove(rig.services.SettingsFile));
        PressButton(form, Press::Ok);
        QCOMPARE(rig.Stored("Log", "edtLogPath_Text"), folder);
        QCOMPARE(rig.Stored("Log", "edtLogPrefix_Text"), QStringLiteral("REC_"));
        QCOMPARE(rig.Stored("Log", "rgpLogName_ItemIndex"), QStringLiteral("2"));

        // Stopping shows at the next showing.
        rig.engine->ChangeState(TRecordCommand::rcStop);
        rig.Show();
        QVERIFY(form.edtLogPrefix->isEnabled());
        QVERIFY(form.rgpLogName->Button(0)->isEnabled());
    }

    void FormCreateRaisesWhenThePortWillNotOpen() {
        Rig rig;
        rig.Store("Common", "cbxStartLog_Checked", "1");
        TfrmSetup& form = rig.Start();
        rig.port->NextOpen = FakeCommPort::OpenOutcome::Raises;
        QVERIFY_THROWS_EXCEPTION(ECommsError, form.FormCreate());
        QCOMPARE(rig.engine->State(), TRecordState::rsStopped);
        QCOMPARE(rig.port->Opens, 1);
    }

    void TrayOffGreysAnimateWhichStillChoosesTheIcon_data() {
        QTest::addColumn<bool>("animate");
        QTest::addColumn<TOIconUsed>("iconUsed");
        QTest::newRow("animated") << true << TOIconUsed::iuAnimate;
        QTest::newRow("state") << false << TOIconUsed::iuState;
    }
    void TrayOffGreysAnimateWhichStillChoosesTheIcon() {
        QFETCH(bool, animate);
        QFETCH(TOIconUsed, iconUsed);
        Rig rig;
        rig.Store("Common", "cbxAnimate_Checked", animate ? "1" : "0");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QVERIFY(rig.main->TrayIcon->Visible());
        QVERIFY(!rig.main->isVisible());
        rig.Show();
        QVERIFY(form.cbxAnimate->isEnabled());

        Click(form.cbxSysTray);
        QVERIFY(!form.cbxAnimate->isEnabled());
        QCOMPARE(form.cbxAnimate->isChecked(), animate);
        // Nothing reaches the tray before OK.
        QVERIFY(rig.main->TrayIcon->Visible());

        PressButton(form, Press::Ok);
        QVERIFY(!rig.main->TrayIcon->Visible());
        QCOMPARE(rig.main->TrayIcon->IconUsed(), iconUsed);
        // With no icon to bring it back, the main window comes to the front.
        QTRY_VERIFY(rig.main->isVisible());
        QVERIFY(!rig.main->isMinimized());
        QCOMPARE(rig.Stored("Common", "cbxSysTray_Checked"), QStringLiteral("0"));
        QCOMPARE(rig.Stored("Common", "cbxAnimate_Checked"), QString::number(int(animate)));

        rig.Show();
        QVERIFY(!form.cbxAnimate->isEnabled());
        Click(form.cbxSysTray);
        QVERIFY(form.cbxAnimate->isEnabled());
    }

    void FolderButton_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << std::optional<QString>("/data/ats") << "/data/ats/";
        QTest::newRow("root") << std::optional<QString>("/") << "//";
        QTest::newRow("ends with a separator")
            << std::optional<QString>("/data/ats/") << "/data/ats//";
        QTest::newRow("cancelled") << std::optional<QString>() << "/old/place";
    }
    void FolderButton() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, expected);
        Rig rig;
        rig.Store("Log", "edtLogPath_Text", "/old/place");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(2);
        rig.dialogs.FolderAnswers.push_back(answer);

        Click(form.btnFolder);
        QCOMPARE(rig.dialogs.FolderCaptions, QStringList{QStringLiteral("Каталог хранения логов")});
        QCOMPARE(form.edtLogPath->text(), expected);
        PressButton(form, Press::Ok);
        QCOMPARE(rig.Stored("Log", "edtLogPath_Text"), expected);
    }

    void UnwritableSettingsFile_data() {
        QTest::addColumn<Press>("press");
        QTest::newRow("OK closes") << Press::Ok;
        QTest::newRow("Применить stays") << Press::Apply;
    }
    void UnwritableSettingsFile() {
        QFETCH(Press, press);
        Rig rig(QStringLiteral("blocker/ostrel.ini"));
        ostrel::test::WriteFile(rig.dir.File(QStringLiteral("blocker")), "a file, not a folder");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QTest::keyClick(form.cmbPortSpeed, Qt::Key_Down);

        PressButton(form, press);
        QCOMPARE(rig.dialogs.Errors,
                 QStringList{QStringLiteral("Unable to write to ") + rig.services.SettingsFile +
                             QStringLiteral("\nNot a directory")});
        QCOMPARE(rig.port->BaudRate(), TBaudRate::__14400);
        QCOMPARE(form.isVisible(), press == Press::Apply);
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

        struct Probe : TfrmSetup {
            using TfrmSetup::TfrmSetup;
            void UpdateAutoStart() override {
                ++Calls;
                FileExisted = QFile::exists(SettingsFile);
                SpeedThen = Port->BaudRate();
                if (Fails)
                    throw Exception(QStringLiteral("Автозагрузка недоступна"));
            }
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
        QCOMPARE(form.Calls, 1);
        QCOMPARE(form.SpeedThen, TBaudRate::___4800);
        QVERIFY(!form.FileExisted);
        QCOMPARE(QFile::exists(rig.services.SettingsFile), !fails);
        QCOMPARE(rig.dialogs.Errors,
                 fails ? QStringList{QStringLiteral("Автозагрузка недоступна")} : QStringList{});
        QCOMPARE(form.isVisible(), press == Press::Apply);
    }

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

        // Read afresh at the next showing.
        form.close();
        rig.Store("Devices", "COM2", "/dev/ttyACM1");
        rig.Show();
        QCOMPARE(form.cmbPortNumber->currentText(), QStringLiteral("COM1"));
        rig.setup->cmbPortNumber->setCurrentIndex(1);
        QCOMPARE(form.cmbPortNumber->toolTip(), QStringLiteral("/dev/ttyACM1"));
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
        QCOMPARE(device->itemText(0), QStringLiteral("ttyUSB0 — FT232R USB UART (FTDI)"));
        QCOMPARE(device->itemText(1), QStringLiteral("ttyACM0 — Arduino"));
        QCOMPARE(device->itemText(2), QStringLiteral("ttyS0"));
        QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyS0"));

        // Chosen from the list: the stable path, not the caption.
        device->setFocus();
        QTest::keyClick(device, Qt::Key_Down);
        QCOMPARE(device->currentText(), byId);
        QCOMPARE(device->toolTip(), byId);

        // COM2 gets a typed name; COM1 keeps its choice meanwhile.
        QTest::keyClick(form.cmbPortNumber, Qt::Key_Down);
        QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyS1"));
        device->lineEdit()->selectAll();
        QTest::keyClicks(device, QStringLiteral(" ttyACM3 "));
        QCOMPARE(device->count(), 3); // typing adds nothing to the list
        PressButton(form, Press::Ok);
        QCOMPARE(rig.Stored("Devices", "COM1"), byId);
        QCOMPARE(rig.Stored("Devices", "COM2"), QStringLiteral("/dev/ttyACM3"));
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
        QCOMPARE(rig.ports.Reads, 2);
        QCOMPARE(form.cmbPortDevice->count(), 1);
        QCOMPARE(form.cmbPortDevice->itemData(0).toString(), QStringLiteral("/dev/ttyUSB0"));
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
        rig.Show();
        QCOMPARE(form.cmbPortDevice->currentText(), stored);
    }

    // A port that is open keeps its settings; the dialog says when a change waits for the
    // next start, also after it was applied and at the next showing.
    void PortChangeWhileRecordingSaysWhenItTakesEffect() {
        Rig rig;
        rig.Store("Common", "cbxStartLog_Checked", "1");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QCOMPARE(rig.engine->State(), TRecordState::rsStarted);
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QVERIFY(!form.lblPortNotice->isVisible());

        QTest::keyClick(form.cmbFlowControl, Qt::Key_Down);
        QVERIFY(form.lblPortNotice->isVisible());
        QTest::keyClick(form.cmbFlowControl, Qt::Key_Up);
        QVERIFY(!form.lblPortNotice->isVisible());
        form.cmbPortDevice->setEditText(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(form.lblPortNotice->isVisible());

        PressButton(form, Press::Ok);
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QVERIFY(form.lblPortNotice->isVisible());
        // Stopped, the next start takes the new settings: nothing to say.
        rig.engine->ChangeState(TRecordCommand::rcStop);
        form.close();
        rig.Show();
        form.PageControl->setCurrentIndex(1);
        QVERIFY(!form.lblPortNotice->isVisible());
        QTest::keyClick(form.cmbPortSpeed, Qt::Key_Down);
        QVERIFY(!form.lblPortNotice->isVisible());
    }

    void SpeedListKeepsItsIndicesAndGainsTheFastRates() {
        Rig rig;
        rig.Store("Port", "cmbPortSpeed_ItemIndex", "14");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QCOMPARE(form.cmbPortSpeed->itemText(6), QStringLiteral("9600"));
        QCOMPARE(form.cmbPortSpeed->itemText(12), QStringLiteral("256000"));
        QCOMPARE(form.cmbPortSpeed->currentText(), QStringLiteral("115200"));
        QCOMPARE(rig.port->BaudRate(), TBaudRate::_115200);
        form.cmbPortSpeed->setCurrentIndex(form.cmbPortSpeed->count() - 1);
        QCOMPARE(form.cmbPortSpeed->currentText(), QStringLiteral("921600"));
        rig.Show();
        form.cmbPortSpeed->setCurrentIndex(17);
        PressButton(form, Press::Apply);
        QCOMPARE(rig.port->BaudRate(), TBaudRate::_921600);
        QCOMPARE(rig.Stored("Port", "cmbPortSpeed_ItemIndex"), QStringLiteral("17"));
    }

    // The places are those of a form designed for another font: every caption must still
    // fit its control, every control its parent, and no two controls of a page overlap.
    void NothingIsClipped() {
        Rig rig;
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        QCOMPARE(form.size(), QSize(352, 287));
        for (int page = 0; page < form.PageControl->count(); ++page) {
            form.PageControl->setCurrentIndex(page);
            const QWidget* sheet = form.PageControl->widget(page);
            const QList<QWidget*> controls =
                sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (const QWidget* control : controls) {
                QVERIFY2(sheet->rect().contains(control->geometry()), qPrintable(Name(control)));
                for (const QWidget* other : controls) {
                    QVERIFY2(other == control || !other->geometry().intersects(control->geometry()),
                             qPrintable(Name(control) + " / " + Name(other)));
                }
            }
            for (const QWidget* widget : sheet->findChildren<QWidget*>()) {
                // A list's popup is a window of its own.
                if (widget->window() != &form)
                    continue;
                const QSize needed = CaptionSize(widget);
                QVERIFY2(needed.width() <= widget->width() && needed.height() <= widget->height(),
                         qPrintable(Name(widget)));
                QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()),
                         qPrintable(Name(widget)));
            }
        }
        for (const QPushButton* button : {form.btnOk, form.btnCancel, form.btnApply})
            QVERIFY(button->sizeHint().width() <= button->width());
    }
};

int main(int argc, char** argv) {
    // Widget tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetupFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "setup_form_test.moc"
