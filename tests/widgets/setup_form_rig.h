/*
 * Lets a test drive the setup dialog through its real controls and read the outcome from the
 * settings file, the engine and the fake port. Keys a test wants at start-up are stored first.
 * Start then builds the objects, the test calls FormCreate on the returned form, and Show opens
 * the dialog. Start leaves FormCreate to the caller, so a test can scramble the port or prepare a
 * failing open in between.
 */
#pragma once

#include "controls/zor_tray.h"
#include "fakes/fake_port_catalog.h"
#include "fakes/recording_notify_area.h"
#include "fakes/scripted_dialogs.h"
#include "forms/main_form.h"
#include "forms/setup_form.h"
#include "ini/ini_file.h"
#include "ports/serial_device.h"
#include "settings/settings.h"
#include "support/engine_surroundings.h"
#include "support/qt_test_wait.h"

#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace ostrel::test {

// Cancel and Escape reload the controls from the file; the close box leaves the edits in them
// until the next showing.
enum class Close { Cancel, Escape, CloseBox };
enum class Press { Ok, Apply };

// The engine, the main window and the dialog on a temporary program folder, with a fake
// port, a recording tray and scripted dialogs.
struct Rig : EngineSurroundings {
    // `settingsFile` relative to the folder; the settings file beside the program by default.
    explicit Rig(const QString& settingsFile = QStringLiteral("ostrel.ini"))
        : EngineSurroundings(settingsFile) {
        services.SettingsFile = SettingsFile();
        services.ProgramPath = dir.File(QStringLiteral("ostrel"));
        services.ProgramFolder = ProgramFolder();
        services.Time = &clock;
        services.Dialogs = &dialogs;
        services.Shell = &shell;
        services.Tray = &tray;
        services.Ports = &ports;
        // Asks `devices` on each call, so a path the dialog applies later is found without
        // rebuilding the services.
        services.PortDevice = [this](const QString& portName) {
            return devices.DevicePath(portName);
        };
    }

    ~Rig() {
        // The dialog was built on references to the window and the engine, so it goes first, then
        // the window. The engine belongs to the base class and outlives both.
        setup.reset();
        main.reset();
    }

    // The start-up order of the program: engine, main window, dialog.
    template <typename Form = TfrmSetup> Form& Start() {
        engine = std::make_unique<TCEngine>(Environment());
        // As the program's: the file's devices at the start, then those the dialog applies.
        devices.SetDevices(LoadSettings(services.SettingsFile, services.ProgramFolder).Devices);
        main = std::make_unique<TfrmMain>(*engine, services);
        engine->SetView(main.get());
        auto form = std::make_unique<Form>(*engine, *main, services);
        Form& result = *form;
        // Connected before the caller runs FormCreate, because that call emits SettingsApplied as
        // well.
        QObject::connect(&result, &TfrmSetup::SettingsApplied, &result,
                         [this](const Settings& applied) { devices.SetDevices(applied.Devices); });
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
    // The marker tells an absent key from one stored with an empty value.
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
            // A header sets the prefix for the lines below it: "[Port]" becomes "Port", so
            // "cmbDataBits_ItemIndex=4" is listed as "Port/cmbDataBits_ItemIndex=4".
            if (line.startsWith(u'['))
                section = line.mid(1, line.size() - 2);
            else if (!line.isEmpty())
                lines << section + u'/' + line;
        }
        return lines;
    }

    void Show() const {
        setup->show();
        QVERIFY(ostrel::test::WindowExposed(setup.get()));
    }

    // `services` points at these fakes, so they are declared before the window and the dialog and
    // are destroyed after them.
    ostrel::test::ScriptedDialogs dialogs;
    ostrel::test::RecordingShellOpen shell;
    ostrel::test::RecordingNotifyArea tray;
    ostrel::test::FakePortCatalog ports;
    LinuxSerialDevices devices{DefaultSettings({}).Devices};
    FormServices services;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmSetup> setup;
};

// A control on a tab page that is not current is not visible, so select its page before clicking.
inline void Click(QWidget* widget) {
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline void PressButton(TfrmSetup& form, Press press) {
    Click(press == Press::Ok ? form.btnOk : form.btnApply);
}

} // namespace ostrel::test

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ostrel::test::Close)
Q_DECLARE_METATYPE(ostrel::test::Press)
Q_DECLARE_METATYPE(ostrel::TOIconUsed)
