#include "setup_form.h"

#include "controls/check_group_box.h"
#include "controls/radio_group.h"
#include "controls/zor_tray.h"
#include "engine/engine.h"
#include "forms/main_form.h"
#include "forms/setup_controls.h"
#include "forms/setup_keys.h"
#include "platform/exception.h"
#include "platform/serial_device.h"
#include "platform/user_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace ostrel {

TfrmSetup::TfrmSetup(TCEngine& engine, TfrmMain& main, const FormServices& services,
                     QWidget* parent)
    : QDialog(parent), FEngine(engine), FMain(main), FServices(services),
      FSetupIni(services.SettingsFile) {
    CreateControls();
    connect(btnOk, &QPushButton::clicked, this, &TfrmSetup::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSetup::btnCancelClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmSetup::btnApplyClick);
    connect(btnFolder, &QToolButton::clicked, this, &TfrmSetup::btnFolderClick);
    // Also when the settings are loaded, as a check box's click follows its Checked.
    connect(cbxSysTray, &QCheckBox::toggled, this, &TfrmSetup::UpdateAnimateEnabled);
    connect(cmbPortNumber, &QComboBox::currentIndexChanged, this, &TfrmSetup::ShowPortDevice);
}

void TfrmSetup::FormCreate() {
    LoadSettings();
    ApplySettings();
    FEngine.ChangeState(cbxStartLog->isChecked() ? rsStarted : rsStopped);
    UpdateEnabling();
    FEngine.ShowState();
}

void TfrmSetup::LoadSettings() {
    for (const SetupKey& key : SetupKeys())
        SetControlValue(Control(key.Setting), ReadSetting(FSetupIni, key, FServices.ProgramFolder));
}

void TfrmSetup::SaveSettings() {
    for (const SetupKey& key : SetupKeys())
        WriteSetting(FSetupIni, key, ControlValue(Control(key.Setting)));
}

void TfrmSetup::ApplySettings() {
    if (TZorTray* tray = FMain.TrayIcon) {
        tray->SetVisible(cbxSysTray->isChecked());
        // Chosen even while the icon is hidden and the check box greyed.
        tray->SetIconUsed(cbxAnimate->isChecked() ? TOIconUsed::iuAnimate : TOIconUsed::iuState);
        // Without an icon a minimised program could not be brought back.
        if (!tray->Visible())
            FMain.RestoreApp();
    }
    using enum SetupSetting;
    FEngine.SetPortSettings(std::uint8_t(PortIndex(cmbPortSpeed, PortSpeed)),
                            std::uint8_t(PortIndex(cmbPortNumber, PortNumber)),
                            std::uint8_t(PortIndex(cmbDataBits, DataBits)),
                            std::uint8_t(PortIndex(cmbPortParity, PortParity)),
                            std::uint8_t(PortIndex(cmbStopBits, StopBits)));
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
    const bool stopped = FEngine.State() == rsStopped;
    edtLogPath->setEnabled(stopped);
    btnFolder->setEnabled(stopped);
    edtLogPrefix->setEnabled(stopped);
    rgpLogName->setEnabled(stopped);
}

void TfrmSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    move(FMain.geometry().center() - rect().center());
    FormShow();
}

void TfrmSetup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Whatever was edited and not saved is dropped.
void TfrmSetup::FormShow() {
    LoadSettings();
    UpdateEnabling();
    ShowPortDevice();
}

void TfrmSetup::btnOkClick() {
    ApplyAndSave();
    // The dialog closes even when saving failed.
    accept();
}

void TfrmSetup::btnCancelClick() {
    LoadSettings();
    QDialog::reject();
}

void TfrmSetup::btnApplyClick() {
    ApplyAndSave();
}

void TfrmSetup::ApplyAndSave() {
    try {
        ApplySettings();
        UpdateAutoStart();
        SaveSettings();
    } catch (const Exception& error) {
        FServices.Dialogs->ShowError(this, error.Message());
    } catch (const std::exception& error) {
        FServices.Dialogs->ShowError(this, QString::fromUtf8(error.what()));
    }
}

void TfrmSetup::btnFolderClick() {
    const auto folder =
        FServices.Dialogs->SelectDirectory(this, QStringLiteral("Каталог хранения логов"));
    // Added whatever the folder ends with, as the default log folder ends with one.
    if (folder)
        edtLogPath->setText(*folder + u'/');
}

void TfrmSetup::ShowPortDevice() {
    const QString device =
        LinuxSerialDevices(FServices.SettingsFile).DevicePath(cmbPortNumber->currentText());
    cmbPortNumber->setToolTip(device);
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
        return cmbPortSpeed;
    case PortNumber:
        return cmbPortNumber;
    case DataBits:
        return cmbDataBits;
    case PortParity:
        return cmbPortParity;
    case StopBits:
        return cmbStopBits;
    case LogPath:
        return edtLogPath;
    case LogPrefix:
        return edtLogPrefix;
    case LogName:
        return rgpLogName;
    case DoubleLog:
        return cbxDoubleLog;
    }
    return nullptr;
}

int TfrmSetup::PortIndex(const QComboBox* list, SetupSetting setting) const {
    const int index = list->currentIndex();
    return index >= 0 ? index : SetupKeyOf(setting).Number;
}

} // namespace ostrel
