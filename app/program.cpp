#include "program.h"

#include "about/app_info.h"
#include "app/headless.h"
#include "app/hint_style.h"
#include "app/options.h"
#include "app/ostrel_application.h"
#include "app/program_paths.h"
#include "app/program_start.h"
#include "app/program_translations.h"
#include "app/recording_environment.h"
#include "app/startup_report.h"
#include "app/unattended_dialogs.h"
#include "demo/demo_port.h"
#include "desktop/autostart_places.h"
#include "desktop/desktop_notifications.h"
#include "desktop/notify_area.h"
#include "desktop/shell_open.h"
#include "desktop/user_dialogs.h"
#include "engine/engine.h"
#include "errors/exception.h"
#include "forms/form_services.h"
#include "forms/main_form.h"
#include "forms/setup_form.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "platform/standard_error.h"
#include "platform/termination_signals.h"
#include "ports/serial_device.h"
#include "ports/serial_port_catalog.h"
#include "resources/pictures.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSessionManager>

#include <cstdio>
#include <functional>
#include <optional>

namespace ostrel {

namespace {

// The guard's name in the user's runtime folder.
const QString InstanceName = QStringLiteral("ostrel");

void Report(const QString& text, ReportPriority priority) {
    ReportOnStandardError(text, priority);
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Over X's shared memory every flush of a drawn change waits for a round trip to the server,
// which wakes an idle window three times more for each tick of its clock. The window's
// changes are small (a panel, the new lines) and go as fast through the socket. A user's
// own choice stays.
void KeepDrawingOffSharedMemory() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace

int RunProgram(int argc, char** argv, const QString& installedFolder) {
    // Chosen before anything is said, the options' help included.
    ProgramTranslations translations;
    int endStatus = ExitStatus::Ok;
    const std::optional<ProgramStart> start = ReadProgramStart(
        argc, argv, QStringLiteral("ostrel"), installedFolder, translations, endStatus);
    if (!start)
        return endStatus;
    const ProgramOptions& options = start->Options;
    const ProgramPaths& paths = start->Paths;
    if (options.Headless)
        return RunHeadless(argc, argv, paths, options, translations);
    // The window keeps no metrics: a file asked for and never written would pass unnoticed.
    if (!options.MetricsFile.isEmpty()) {
        const OptionsSpeaker speaker(translations, QStringLiteral("ostrel"));
        Report(QCoreApplication::translate("Program", "--metrics действует только с --headless"),
               ReportPriority::Error);
        return ExitStatus::WrongOptions;
    }

    // Without a desktop the toolkit would abort with a message few users understand.
    if (!HasDisplay()) {
        const OptionsSpeaker speaker(translations, QStringLiteral("ostrel"));
        // Named as it was started, so that the line can be run as it stands.
        const QString program = argc > 0 ? QFile::decodeName(argv[0]) : QStringLiteral("ostrel");
        ReportOnStandardError(QCoreApplication::translate(
                                  "Program", "не найден графический дисплей (DISPLAY не задан). "
                                             "Запустите программу из сеанса рабочего стола "
                                             "или запишите без окна и дисплея: %1 --headless")
                                  .arg(program),
                              ReportPriority::Error);
        return ExitStatus::StartFailed;
    }

    KeepABusFromBeingStarted();
    KeepDrawingOffSharedMemory();
    TApplication application(argc, argv);
    application.setApplicationName(QString::fromLatin1(AppName));
    application.setApplicationDisplayName(QString::fromLatin1(AppTitle));
    application.setApplicationVersion(QString::fromLatin1(AppVersion));
    translations.Install();

    // Taken over at once, so that a signal during start-up is not fatal; it is handled once
    // the loop runs, by then with the windows in place.
    std::function<void()> onTerminate;
    TerminationSignals signalsHandler([&onTerminate](int) {
        if (onTerminate)
            onTerminate();
    });

    // One copy per user: a second start brings the first to the front and ends at once. Users
    // do not share a guard, so none can keep another's copy from starting; the port's
    // exclusive open keeps two users' copies off one port. Each names its settings file to the
    // other, so that both can say which copy turned which away.
    TfrmMain* mainWindow = nullptr;
    const QString ownSettings = QFileInfo(paths.SettingsFile).absoluteFilePath();
    SingleInstance guard(
        PrivateRuntimeFolder(), InstanceName,
        [&mainWindow](const QString& requester) {
            if (!mainWindow)
                return;
            mainWindow->SayASecondStartTurnedAway(requester);
            Report(TfrmMain::SecondStartTurnedAwayText(requester), ReportPriority::Info);
        },
        ownSettings);
    if (guard.GetRole() == SingleInstance::Role::Second) {
        Report(guard.Holder().isEmpty()
                   ? QCoreApplication::translate(
                         "Program", "программа уже открыта в окне; оно выведено вперёд, второе "
                                    "окно не открывается. Без окна (--headless) на каждый файл "
                                    "настроек работает своя копия")
                   : QCoreApplication::translate(
                         "Program", "программа уже открыта в окне с файлом настроек %1; оно "
                                    "выведено вперёд, второе окно не открывается. Без окна "
                                    "(--headless) на каждый файл настроек работает своя копия")
                         .arg(guard.Holder()),
               ReportPriority::Warning);
        return ExitStatus::Ok;
    }
    if (guard.GetRole() == SingleInstance::Role::Unguarded)
        Report(guard.UnguardedText(), ReportPriority::Warning);
    else if (!guard.Problem().isEmpty())
        Report(QCoreApplication::translate("Program",
                                           "второй запуск не сможет показать окно этой копии: %1")
                   .arg(guard.Problem()),
               ReportPriority::Warning);

    application.setStyle(new HintDelayStyle);
    application.setWindowIcon(ProgramIcon());

    const QString& programFolder = paths.ProgramFolder;
    const QString& settingsFile = paths.SettingsFile;

    QtUserDialogs userDialogs;
    UnattendedDialogs dialogs(userDialogs);
    application.SetErrorDisplay(&dialogs);

    // The engine comes before the windows: they show its state from their first moment.
    SystemClock clock;
    PosixFileSystem files;
    // The dialog loads them again at its creation and hands on each change it applies; the
    // window says the values it cannot take. A file that is there and cannot be read is said,
    // and nothing runs on guessed settings (a missing one is a first run).
    std::optional<Settings> loaded;
    try {
        loaded = LoadSettings(settingsFile, programFolder);
    } catch (const EIniFileException& error) {
        onTerminate = [&dialogs] {
            dialogs.SetUnattended();
            DismissModalWindows();
        };
        application.ShowError(error.Message());
        return ExitStatus::StartFailed;
    }
    const Settings& settings = *loaded;
    LinuxSerialDevices devices(settings.Devices);
    std::unique_ptr<DemoPort> demo;
    if (options.Demo) {
        QString error;
        demo = DemoPort::Open(&error);
        if (demo) {
            devices.SetEveryPort(demo->SlavePath());
            demo->Play({});
        } else {
            Report(error, ReportPriority::Error);
        }
    }
    TCEngine engine(RecordingEnvironment(settings, devices, clock, files));

    DesktopShellOpen shell;
    QtNotifyArea tray;
    FormServices services;
    services.SettingsFile = settingsFile;
    services.ProgramPath = paths.ProgramPath;
    services.ProgramFolder = programFolder;
    services.StartArguments = StartArguments(options);
    services.Time = &clock;
    services.Dialogs = &dialogs;
    services.Shell = &shell;
    services.Tray = &tray;
    AutoStartPlaces autoStart = AutoStartPlaces::ForThisUser();
    services.AutoStart = &autoStart;
    const QtSerialPortCatalog ports;
    services.Ports = &ports;
    services.PortDevice = [&devices](const QString& portName) {
        return devices.DevicePath(portName);
    };

    TfrmMain main(engine, services);
    mainWindow = &main;
    engine.SetView(&main);
    TfrmSetup setup(engine, main, services);
    main.SetSetupForm(&setup);
    QObject::connect(&setup, &TfrmSetup::SettingsApplied, &setup,
                     [&devices](const Settings& applied) { devices.SetDevices(applied.Devices); });

    // A signal or the end of the session closes the program as its window's close does, but
    // nobody may be there to answer a box: none is shown, and one that is already open (an
    // error of the start, or of a close the user began) is ended. If the close is refused
    // (the copy could not be written, which is reported), the recording still stops, so the
    // process ends with everything written.
    bool closing = false;
    const auto closeProgram = [&] {
        if (closing)
            return;
        closing = true;
        dialogs.SetUnattended();
        DismissModalWindows();
        main.close();
        try {
            engine.ChangeState(TRecordCommand::rcStop);
        } catch (const Exception& error) {
            Report(error.Message(), ReportPriority::Error);
        }
        engine.FreeComm();
        // Every loop ends, the nested ones of boxes as well; before the main loop runs, the
        // entry returns after the start.
        QCoreApplication::exit(0);
    };
    onTerminate = closeProgram;
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&](QSessionManager&) { closeProgram(); });

    // A start that fails here (a port that may not be opened) is shown, and the program still
    // comes up; a device that is not there yet is waited for.
    try {
        setup.FormCreate();
    } catch (const Exception& error) {
        application.ShowError(error.Message());
    }
    // The demo records from the first moment, whatever the settings say.
    if (demo && !closing && engine.State() == TRecordState::rsStopped) {
        try {
            engine.ChangeState(TRecordCommand::rcStart, TStartOrigin::Unattended);
        } catch (const Exception& error) {
            application.ShowError(error.Message());
        }
    }
    // Asked to end while the start-up error was on the screen.
    if (closing)
        return engine.LostBytes() > 0 ? ExitStatus::BytesLost : ExitStatus::Ok;

    // The window hides itself in the tray, so the last visible window closing (the settings
    // dialog) must not end the program: only the main window's close does.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&main, &TfrmMain::Closed, &application, &QCoreApplication::quit);

    std::optional<StartupReport> startupReport;
    if (qEnvironmentVariableIsSet("OSTREL_REPORT_STARTUP"))
        startupReport.emplace(main);
    main.show();
    if (application.exec() != 0)
        return ExitStatus::StartFailed;
    // The close has stopped the recording: what the log never got is lost now.
    return engine.LostBytes() > 0 ? ExitStatus::BytesLost : ExitStatus::Ok;
}

} // namespace ostrel
