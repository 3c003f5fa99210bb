#pragma once

#include "fakes/recording_notify_area.h"
#include "fakes/scripted_dialogs.h"
#include "forms/main_form.h"
#include "forms/main_status_bar.h"
#include "forms/setup_form.h"
#include "support/engine_surroundings.h"
#include "support/qt_test_wait.h"

#include <QAction>
#include <QMouseEvent>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace ostrel::test {

// The real window on a real engine: a fake port, a temporary program folder, a clock at
// 5 March 2004, 14:05:09, scripted dialogs and a recording tray.
class Fixture : public EngineSurroundings {
public:
    enum class Setup { None, Dialog };

    explicit Fixture(Setup setup = Setup::None) {
        engine = std::make_unique<TCEngine>(Environment());
        Open(setup);
    }
    ~Fixture() {
        setup.reset();
        main.reset();
    }

    // A new window and dialog on the same folder, as at the next start of the program.
    void Open(Setup withSetup = Setup::None) {
        setup.reset();
        main = std::make_unique<TfrmMain>(*engine, Services());
        engine->SetView(main.get());
        if (withSetup == Setup::Dialog) {
            setup = std::make_unique<TfrmSetup>(*engine, *main, Services());
            main->SetSetupForm(setup.get());
            setup->FormCreate();
        }
    }

    void Show() {
        main->show();
        QVERIFY(ostrel::test::WindowExposed(main.get()));
    }

    FormServices Services() {
        FormServices services;
        services.SettingsFile = SettingsFile();
        services.ProgramPath = dir.File(QStringLiteral("ostrel"));
        services.ProgramFolder = ProgramFolder();
        services.Time = &clock;
        services.Dialogs = &dialogs;
        services.Shell = &shell;
        services.Tray = &tray;
        services.PortDevice = portDevice;
        return services;
    }

    QString LogBase(const char* date) const {
        return dir.Path() + QStringLiteral("/LogFiles/ATS_") + QString::fromLatin1(date);
    }
    QString Panel(int index) const { return main->StatusBar->PanelText(index); }

    ScriptedDialogs dialogs;
    RecordingShellOpen shell;
    RecordingNotifyArea tray;
    std::function<QString(const QString& portName)> portDevice;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmSetup> setup;
};

// The pointer moved over the status bar to `x`, as the status bar's hint follows it.
inline void MoveOver(TMainStatusBar& bar, int x) {
    const QPointF at(x, 10);
    QMouseEvent move(QEvent::MouseMove, at, bar.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
}

// Clicks a tool button or chooses a tray menu item by its name.
inline void Activate(TfrmMain& main, const QString& name) {
    if (auto* button = main.findChild<QToolButton*>(name)) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    auto* item = main.findChild<QAction*>(name);
    QVERIFY2(item, qPrintable(name));
    item->trigger();
}

} // namespace ostrel::test
