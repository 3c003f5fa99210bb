#include "setup_form.h"

#include "controls/check_group_box.h"
#include "controls/memo.h"
#include "controls/radio_group.h"
#include "desktop/user_dialogs.h"
#include "engine/engine.h"
#include "errors/exception.h"
#include "forms/main_form.h"
#include "forms/setup_controls.h"
#include "forms/setup_speed.h"
#include "ports/serial_port_catalog.h"
#include "settings/command_words.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

namespace ostrel {

TfrmSetup::TfrmSetup(TCEngine& engine, TfrmMain& main, const FormServices& services,
                     QWidget* parent)
    : QDialog(parent), FEngine(engine), FMain(main), FServices(services) {
    CreateControls();
    connect(btnOk, &QPushButton::clicked, this, &TfrmSetup::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSetup::btnCancelClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmSetup::btnApplyClick);
    connect(btnFolder, &QToolButton::clicked, this, &TfrmSetup::btnFolderClick);
    // Also when the settings are loaded, as a check box's click follows its Checked.
    connect(cbxSysTray, &QCheckBox::toggled, this, &TfrmSetup::UpdateAnimateEnabled);
    connect(cmbPortNumber, &QComboBox::currentIndexChanged, this, &TfrmSetup::ShowPortDevice);
    connect(cmbPortDevice, &QComboBox::editTextChanged, this, &TfrmSetup::PortDeviceEdited);
    connect(cmbPortDevice, &QComboBox::activated, this, &TfrmSetup::PortDeviceChosen);
    connect(btnRefreshPorts, &QToolButton::clicked, this, &TfrmSetup::RefreshPortList);
    for (QComboBox* list :
         {cmbPortNumber, cmbPortSpeed, cmbDataBits, cmbPortParity, cmbStopBits, cmbFlowControl})
        connect(list, &QComboBox::currentIndexChanged, this, &TfrmSetup::UpdatePortNotice);
    connect(cmbPortSpeed, &QComboBox::editTextChanged, this, &TfrmSetup::UpdatePortNotice);
}

void TfrmSetup::FormCreate() {
    LoadSettings();
    ApplySettings();
    FPortInUse = PortChoice();
    // Also when the start fails: the window shows the stopped state, never nothing.
    const auto shown = qScopeGuard([this] {
        UpdateEnabling();
        FEngine.ShowState();
    });
    // Nobody clicked: a device that is not there yet is waited for.
    FEngine.ChangeState(Edited().Common.StartLog ? TRecordCommand::rcStart : TRecordCommand::rcStop,
                        TStartOrigin::Unattended);
}

void TfrmSetup::Load(const Settings& settings) {
    FLoaded = settings;
    for (const SetupKey& key : SetupKeys()) {
        if (QWidget* control = Control(key.Setting))
            SetControlValue(control, SettingValue(settings, key.Setting));
    }
    ShowSpeed(*cmbPortSpeed, {settings.Port.Speed, settings.Port.SpeedCustom});
    FDevices = settings.Devices;
    ShowPortDevice();
}

Settings TfrmSetup::Edited() const {
    Settings settings = FLoaded;
    for (const SetupKey& key : SetupKeys()) {
        if (const QWidget* control = Control(key.Setting))
            SetSettingValue(settings, key.Setting, ControlValue(control));
    }
    const TChosenSpeed speed = ChosenSpeed(*cmbPortSpeed);
    settings.Port.Speed = speed.Index;
    settings.Port.SpeedCustom = speed.Custom;
    for (int index = 0; index < PortNameCount; ++index) {
        const auto port = std::size_t(index);
        settings.Devices[port] = DevicePathOf(FDevices[port], index);
    }
    return settings;
}

void TfrmSetup::LoadSettings() {
    // Without the qualifier the name would find this member instead of the free function.
    Load(ostrel::LoadSettings(FServices.SettingsFile, FServices.ProgramFolder));
}

void TfrmSetup::SaveSettings() {
    ostrel::SaveSettings(FServices.SettingsFile, Edited());
}

void TfrmSetup::ApplySettings() {
    // One snapshot serves all receivers. Nothing is rolled back: if a step raises, those before it
    // stay applied and SettingsApplied is not emitted.
    const Settings settings = Edited();
    FMain.ApplyTraySettings(settings.Common);
    FMain.Memo->SetCodePage(CodePageOf(settings.Log.CodePage));
    FEngine.SetPortSettings(settings.Port);
    FEngine.SetLogSettings(settings.Log);
    FEngine.SetSignalSettings(settings.Signals);
    emit SettingsApplied(settings);
}

void TfrmSetup::UpdateEnabling() {
    UpdateAnimateEnabled();
    UpdateAutoStartEnabled(cgbAutoStart->Checked());
    UpdateLogEnabled();
}

void TfrmSetup::UpdateAnimateEnabled() {
    cbxAnimate->setEnabled(cbxSysTray->isChecked());
}

void TfrmSetup::UpdateAutoStartEnabled(bool enabled) {
    rgpSource->setEnabled(enabled);
    rgpUser->setEnabled(enabled);
}

// The log name is composed when recording starts, so it is fixed while recording.
void TfrmSetup::UpdateLogEnabled() {
    const bool stopped = FEngine.State() == TRecordState::rsStopped;
    edtLogPath->setEnabled(stopped);
    btnFolder->setEnabled(stopped);
    edtLogPrefix->setEnabled(stopped);
    rgpLogName->setEnabled(stopped);
}

void TfrmSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimized
    // window; reloading then would drop unsaved edits.
    if (event->spontaneous())
        return;
    // For a main window of 800 x 600 at (100, 100) the centers are (499, 399) and (175, 143), so
    // the dialog goes to (324, 256).
    move(FMain.geometry().center() - rect().center());
    FormShow();
}

void TfrmSetup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Escape with reject() alone; the click goes through
        // btnCancelClick(), which reloads the settings first.
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Whatever was edited and not saved is dropped.
void TfrmSetup::FormShow() {
    LoadSettings();
    UpdateEnabling();
    RefreshPortList();
    // While stopped, the next start takes what the file holds.
    if (FEngine.State() == TRecordState::rsStopped)
        FPortInUse = PortChoice();
    // Signals sent while loading compared against the earlier FPortInUse, so the notice is worked
    // out again now that it is settled.
    UpdatePortNotice();
}

void TfrmSetup::btnOkClick() {
    // The dialog stays open with what was typed, to be mended.
    if (!AlarmCommandSplits())
        return;
    ApplyAndSave();
    // The dialog closes even when saving failed.
    accept();
}

void TfrmSetup::btnCancelClick() {
    LoadSettings();
    QDialog::reject();
}

void TfrmSetup::btnApplyClick() {
    if (AlarmCommandSplits())
        ApplyAndSave();
}

bool TfrmSetup::AlarmCommandSplits() {
    const CommandWords words = SplitCommandWords(edtAlarmCommand->text());
    if (words.Ok())
        return true;
    PageControl->setCurrentWidget(edtAlarmCommand->parentWidget());
    edtAlarmCommand->setFocus();
    FServices.Dialogs->ShowError(
        this,
        tr("«%1» не делится на слова: %2.\nНастройки не применены и не сохранены.")
            .arg(tr("Команда при сигнале и по его окончании"), CommandMistakeText(words.Mistake)));
    return false;
}

void TfrmSetup::ApplyAndSave() {
    try {
        // Saving comes last, so an error in applying or registering leaves the settings file as it
        // was.
        ApplySettings();
        // An open port keeps its settings until the recording starts again.
        if (FEngine.State() == TRecordState::rsStopped)
            FPortInUse = PortChoice();
        UpdateAutoStart();
        SaveSettings();
    } catch (const Exception& error) {
        FServices.Dialogs->ShowError(this, error.Message());
    } catch (const std::exception& error) {
        FServices.Dialogs->ShowError(this, QString::fromUtf8(error.what()));
    }
    // The device in use may have changed with the file.
    cmbPortNumber->setToolTip(PortDeviceInUse(FServices, cmbPortNumber->currentIndex()));
}

void TfrmSetup::btnFolderClick() {
    // A result of /var/log becomes /var/log/ in the field; without a result the field keeps its
    // text.
    const auto folder = FServices.Dialogs->SelectDirectory(this, tr("Каталог хранения логов"));
    // Added whatever the folder ends with, as the default log folder ends with one.
    if (folder)
        edtLogPath->setText(*folder + u'/');
}

void TfrmSetup::ShowPortDevice() {
    const int port = cmbPortNumber->currentIndex();
    cmbPortNumber->setToolTip(PortDeviceInUse(FServices, port));
    // No port chosen (an index outside the list in the file): no device to edit.
    FDevicePort = -1;
    cmbPortDevice->setEnabled(port >= 0);
    cmbPortDevice->setEditText(port >= 0 ? FDevices[std::size_t(port)] : QString());
    // A long path shows from its start; the tool tip holds all of it.
    cmbPortDevice->lineEdit()->setCursorPosition(0);
    // Set only now, because setEditText() above calls PortDeviceEdited(). On a change from port 1
    // to port 2, a FDevicePort still at 1 would let port 2's path overwrite FDevices[1]; at -1 the
    // call is ignored.
    FDevicePort = port;
    cmbPortDevice->setToolTip(cmbPortDevice->currentText());
}

void TfrmSetup::PortDeviceEdited(const QString& text) {
    if (FDevicePort < 0)
        return;
    // Stored at every change of the text, so switching to another port keeps what was typed for
    // this one.
    FDevices[std::size_t(FDevicePort)] = text;
    cmbPortDevice->setToolTip(text);
    UpdatePortNotice();
}

// The list shows each port with its description; the field takes the path to open.
void TfrmSetup::PortDeviceChosen(int index) {
    // Picking an item first puts its caption into the field. The path from the item's data
    // replaces it, and PortDeviceEdited() stores that last text.
    if (index >= 0)
        cmbPortDevice->setEditText(cmbPortDevice->itemData(index).toString());
}

void TfrmSetup::RefreshPortList() {
    const QList<SerialPortEntry> ports =
        FServices.Ports ? FServices.Ports->Ports() : QList<SerialPortEntry>{};
    const QString typed = cmbPortDevice->currentText();
    {
        // Clearing and filling the list changes the field's text; unblocked, those changes would
        // reach PortDeviceEdited() and overwrite the port's path in FDevices.
        const QSignalBlocker blocker(cmbPortDevice);
        cmbPortDevice->clear();
        for (const SerialPortEntry& port : ports)
            cmbPortDevice->addItem(PortCaption(port), port.Path);
        // The first item added to an empty list becomes current, so it is deselected before the
        // typed text goes back.
        cmbPortDevice->setCurrentIndex(-1);
        cmbPortDevice->setEditText(typed);
        cmbPortDevice->lineEdit()->setCursorPosition(0);
    }
    // The captions are longer than the field: the open list is as wide as they need.
    QAbstractItemView* view = cmbPortDevice->view();
    // A hint of 300 pixels with a frame 1 pixel wide gives 300 + 2 + 4 = 306; short captions leave
    // the field's own width.
    view->setMinimumWidth(
        std::max(cmbPortDevice->width(), view->sizeHintForColumn(0) + 2 * view->frameWidth() + 4));
}

QStringList TfrmSetup::PortChoice() const {
    QStringList choice;
    for (const QComboBox* list :
         {cmbPortNumber, cmbDataBits, cmbPortParity, cmbStopBits, cmbFlowControl})
        choice << QString::number(list->currentIndex());
    const TChosenSpeed speed = ChosenSpeed(*cmbPortSpeed);
    choice << QString::number(speed.Index) << QString::number(speed.Custom);
    const int port = cmbPortNumber->currentIndex();
    if (port >= 0)
        choice << DevicePathOf(FDevices[std::size_t(port)], port);
    return choice;
}

void TfrmSetup::UpdatePortNotice() {
    // PortChoice() has at least six entries, so an empty FPortInUse means none was taken yet.
    // Values are compared, not edits: putting the old ones back hides the notice again.
    lblPortNotice->setVisible(FEngine.State() != TRecordState::rsStopped && !FPortInUse.isEmpty() &&
                              PortChoice() != FPortInUse);
}

QWidget* TfrmSetup::Control(SetupSetting setting) const {
    using enum SetupSetting;
    switch (setting) {
    case SysTray:
        return cbxSysTray;
    case Animate:
        return cbxAnimate;
    case StartLog:
        return cbxStartLog;
    case AutoStart:
        return cgbAutoStart;
    case Source:
        return rgpSource;
    case User:
        return rgpUser;
    case PortSpeed:
    case PortSpeedCustom:
        // One field for both, read and shown by ChosenSpeed and ShowSpeed.
        return nullptr;
    case PortNumber:
        return cmbPortNumber;
    case DataBits:
        return cmbDataBits;
    case PortParity:
        return cmbPortParity;
    case StopBits:
        return cmbStopBits;
    case FlowControl:
        return cmbFlowControl;
    case LogPath:
        return edtLogPath;
    case LogPrefix:
        return edtLogPrefix;
    case LogName:
        return rgpLogName;
    case DoubleLog:
        return cbxDoubleLog;
    case TimeStamps:
        return cbxTimeStamps;
    case CodePage:
        return cmbCodePage;
    case SilenceMinutes:
        return edtSilenceMinutes;
    case AlarmCommand:
        return edtAlarmCommand;
    case LogEvents:
        return cbxLogEvents;
    }
    return nullptr;
}

} // namespace ostrel
