#pragma once

#include "forms/form_services.h"
#include "settings/settings.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ostrel {

class TCEngine;
class TCheckGroupBox;
class TfrmMain;
class TRadioGroup;
enum class AutoStartScope;
enum class StartupFolder;

// The settings dialog. It edits a copy of the settings and hands the edited value to the
// engine, the main window and SettingsApplied on OK and "Применить"; the settings file holds
// them between runs and changes only then.
class TfrmSetup : public QDialog {
    Q_OBJECT

public:
    TfrmSetup(TCEngine& engine, TfrmMain& main, const FormServices& services,
              QWidget* parent = nullptr);

    // The start-up steps: load, apply, start or stop recording, enabling, show the state.
    // May raise (a port that will not open); the caller shows the error.
    void FormCreate();

    QCheckBox* cbxSysTray;
    QCheckBox* cbxAnimate;
    QCheckBox* cbxStartLog;
    TCheckGroupBox* cgbAutoStart;
    TRadioGroup* rgpSource;
    TRadioGroup* rgpUser;
    QComboBox* cmbPortNumber;
    QComboBox* cmbPortSpeed;
    QComboBox* cmbDataBits;
    QComboBox* cmbPortParity;
    QComboBox* cmbStopBits;
    // The device of the chosen port: the ports found, or any path typed in.
    QComboBox* cmbPortDevice;
    QToolButton* btnRefreshPorts;
    QComboBox* cmbFlowControl;
    // Shown while recording once a port setting differs from the one the open port uses.
    QLabel* lblPortNotice;
    QCheckBox* cbxDoubleLog;
    QLineEdit* edtLogPath;
    QToolButton* btnFolder;
    QLineEdit* edtLogPrefix;
    TRadioGroup* rgpLogName;
    QCheckBox* cbxTimeStamps;
    QComboBox* cmbCodePage;
    // Page "Сигналы": the silent-line alarm, its command, the event lines of the log.
    QLineEdit* edtSilenceMinutes;
    QLineEdit* edtAlarmCommand;
    QCheckBox* cbxLogEvents;
    QTabWidget* PageControl;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnApply;

    // Puts the settings into the controls.
    void Load(const Settings& settings);
    // The settings as the controls hold them now; what no control shows stays as loaded.
    Settings Edited() const;

    // Load() with what the settings file holds.
    void LoadSettings();
    // Saves Edited(). Raises EIniFileException at the first key that cannot be written.
    void SaveSettings();
    // Hands Edited() to the main window (tray), the engine (port, log) and SettingsApplied.
    void ApplySettings();
    void UpdateEnabling();
    void UpdateAnimateEnabled();
    void UpdateAutoStartEnabled(bool enabled);
    void UpdateLogEnabled();
    // Reads the machine's ports into the device list again; the field keeps its text.
    void RefreshPortList();
    // Registers or removes the program's start with the desktop session; nothing without
    // the autostart service. May raise: the steps made before stay made.
    virtual void UpdateAutoStart();

signals:
    // The settings just applied, for what else takes them (the devices of the port names).
    void SettingsApplied(const Settings& settings);

protected:
    void showEvent(QShowEvent* event) override;
    // Escape is "Отмена"; the close box (reject) keeps the edited values.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void CreateCommonPage(QWidget* page);
    void CreatePortPage(QWidget* page);
    void CreateLogPage(QWidget* page);
    void CreateSignalsPage(QWidget* page);
    void SetTabOrder();

    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void btnApplyClick();
    void btnFolderClick();
    // OK and "Применить": apply, register, save; an error is shown and ends the steps.
    void ApplyAndSave();
    // Says why the alarm command does not split and shows its field; false then.
    bool AlarmCommandSplits();
    void ShowPortDevice();
    void PortDeviceEdited(const QString& text);
    void PortDeviceChosen(int index);
    // What decides how the port opens: every line setting and the chosen port's device.
    QStringList PortChoice() const;
    void UpdatePortNotice();

    // The steps of UpdateAutoStart (setup_autostart.cpp).
    void RegisterRunValue();
    void RegisterStartupShortcut();
    void WriteRunValue(AutoStartScope root);
    void DeleteRunValue(AutoStartScope root);
    void CreateStartupShortcut(StartupFolder folder);
    void DeleteStartupShortcut(StartupFolder folder);

    QWidget* Control(SetupSetting setting) const;

    TCEngine& FEngine;
    TfrmMain& FMain;
    FormServices FServices;
    Settings FLoaded; // what Load() was last given
    // The device of each port name as edited; saved under "Devices" with the other keys.
    std::array<QString, PortNameCount> FDevices;
    int FDevicePort = -1;   // whose device the field shows
    QStringList FPortInUse; // PortChoice() when the port last took the settings
};

} // namespace ostrel
