#include "program.h"

#include "about/app_info.h"
#include "app/headless.h"
#include "app/hint_style.h"
#include "app/options.h"
#include "app/ostrel_application.h"
#include "app/program_paths.h"
#include "app/program_start.h"
#include "app/program_translations.h"
#include "app/program_windows.h"
#include "app/recording.h"
#include "app/startup_report.h"
#include "app/stop_requests.h"
#include "app/unattended_dialogs.h"
#include "desktop/desktop_notifications.h"
#include "desktop/user_dialogs.h"
#include "errors/exception.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "platform/standard_error.h"
#include "resources/pictures.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSessionManager>

#include <functional>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// The guard's name in the user's runtime folder.
const QString InstanceName = QStringLiteral("ostrel");

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// What keeps the window from starting at all, said before any window toolkit runs: the
// status to end with, none when it may start.
std::optional<int> WindowRefused(int argc, char** argv, const ProgramOptions& options,
                                 ProgramTranslations& translations) {
    // The window keeps no metrics: a file asked for and never written would pass unnoticed.
    if (!options.MetricsFile.isEmpty()) {
        const OptionsSpeaker speaker(translations, QStringLiteral("ostrel"));
        ReportOnStandardError(
            QCoreApplication::translate("Program", "--metrics действует только с --headless"),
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
    return std::nullopt;
}

// Over X's shared memory every flush of a drawn change waits for a round trip to the server,
// which wakes an idle window three times more for each tick of its clock. The window's
// changes are small (a panel, the new lines) and go as fast through the socket. A user's
// own choice stays.
void KeepDrawingOffSharedMemory() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void NameApplication(TApplication& application) {
    application.setApplicationName(QString::fromLatin1(AppName));
    application.setApplicationDisplayName(QString::fromLatin1(AppTitle));
    application.setApplicationVersion(QString::fromLatin1(AppVersion));
}

// A second start is shown in the window that holds the guard, once there is one.
SingleInstance::RestoreHandler ShowSecondStart(TfrmMain*& mainWindow) {
    return [&mainWindow](const QString& requester) {
        if (!mainWindow)
            return;
        mainWindow->SayASecondStartTurnedAway(requester);
        ReportOnStandardError(TfrmMain::SecondStartTurnedAwayText(requester), ReportPriority::Info);
    };
}

// False for a second start, which is said; a guard that cannot do all of its work is said too.
bool SayGuard(const SingleInstance& guard) {
    if (guard.GetRole() == SingleInstance::Role::Second) {
        ReportOnStandardError(
            guard.Holder().isEmpty()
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
        return false;
    }
    if (guard.GetRole() == SingleInstance::Role::Unguarded)
        ReportOnStandardError(guard.UnguardedText(), ReportPriority::Warning);
    else if (!guard.Problem().isEmpty())
        ReportOnStandardError(QCoreApplication::translate(
                                  "Program", "второй запуск не сможет показать окно этой копии: %1")
                                  .arg(guard.Problem()),
                              ReportPriority::Warning);
    return true;
}

// The dialog loads them again at its creation and hands on each change it applies; the
// window says the values it cannot take. A file that is there and cannot be read is said in
// a box, which a signal ends, and nothing runs on guessed settings (a missing one is a first
// run).
std::optional<Settings> ReadSettings(const ProgramPaths& paths, TApplication& application,
                                     UnattendedDialogs& dialogs, StopRequests& stopRequests) {
    try {
        return LoadSettings(paths.SettingsFile, paths.ProgramFolder);
    } catch (const EIniFileException& error) {
        stopRequests.SetAction([&dialogs] {
            dialogs.SetUnattended();
            DismissModalWindows();
        });
        application.ShowError(error.Message());
        return std::nullopt;
    }
}

// A start that fails here (a port that may not be opened) is shown, and the program still
// comes up; a device that is not there yet is waited for. The demo records from the first
// moment, whatever the settings say.
void StartRecording(ProgramWindows& windows, Recording& recording, TApplication& application,
                    const bool& closing) {
    try {
        windows.Setup().FormCreate();
    } catch (const Exception& error) {
        application.ShowError(error.Message());
    }
    if (recording.Demo() && !closing && recording.Engine().State() == TRecordState::rsStopped) {
        if (const std::optional<QString> error = recording.StartUnattended())
            application.ShowError(*error);
    }
}

// Nobody may be there to answer a box: none is shown, and one that is already open (an error
// of the start, or of a close the user began) is ended. If the close is refused (the copy
// could not be written, which is reported), the recording still stops, so the process ends
// with everything written. Once only; `closing` tells that it has begun.
std::function<void()> CloseUnattended(bool& closing, UnattendedDialogs& dialogs,
                                      ProgramWindows& windows, Recording& recording) {
    return [&closing, &dialogs, &windows, &recording] {
        if (std::exchange(closing, true))
            return;
        dialogs.SetUnattended();
        DismissModalWindows();
        windows.Main().close();
        recording.Stop();
        // Every loop ends, the nested ones of boxes as well; before the main loop runs, the
        // entry returns after the start.
        QCoreApplication::exit(0);
    };
}

// The window hides itself in the tray, so the last visible window closing (the settings
// dialog) must not end the program: only the main window's close does.
void ShowMainWindow(TApplication& application, TfrmMain& main) {
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&main, &TfrmMain::Closed, &application, &QCoreApplication::quit);
    main.show();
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
    if (const std::optional<int> refused = WindowRefused(argc, argv, options, translations))
        return *refused;

    KeepABusFromBeingStarted();
    KeepDrawingOffSharedMemory();
    TApplication application(argc, argv);
    NameApplication(application);
    translations.Install();
    // Taken over at once, so that a signal during start-up is not fatal; it is handled once
    // the loop runs, by then with the windows in place.
    StopRequests stopRequests;

    // One copy per user: a second start brings the first to the front and ends at once. Users
    // do not share a guard, so none can keep another's copy from starting; the port's
    // exclusive open keeps two users' copies off one port. Each names its settings file to the
    // other, so that both can say which copy turned which away.
    TfrmMain* mainWindow = nullptr;
    const SingleInstance guard(PrivateRuntimeFolder(), InstanceName, ShowSecondStart(mainWindow),
                               QFileInfo(paths.SettingsFile).absoluteFilePath());
    if (!SayGuard(guard))
        return ExitStatus::Ok;

    application.setStyle(new HintDelayStyle);
    application.setWindowIcon(ProgramIcon());
    QtUserDialogs userDialogs;
    UnattendedDialogs dialogs(userDialogs);
    application.SetErrorDisplay(&dialogs);

    // The engine comes before the windows: they show its state from their first moment.
    std::optional<Settings> settings = ReadSettings(paths, application, dialogs, stopRequests);
    if (!settings)
        return ExitStatus::StartFailed;
    Recording recording(std::move(*settings), options.Demo);
    if (!recording.DemoProblem().isEmpty())
        ReportOnStandardError(recording.DemoProblem(), ReportPriority::Error);
    ProgramWindows windows(recording, paths, options, dialogs);
    mainWindow = &windows.Main();

    // A signal or the end of the session closes the program as its window's close does.
    bool closing = false;
    const std::function<void()> closeProgram =
        CloseUnattended(closing, dialogs, windows, recording);
    stopRequests.SetAction(closeProgram);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [closeProgram](QSessionManager&) { closeProgram(); });

    StartRecording(windows, recording, application, closing);
    // Asked to end while the start-up error was on the screen.
    if (closing)
        return recording.EndStatus();

    std::optional<StartupReport> startupReport;
    if (qEnvironmentVariableIsSet("OSTREL_REPORT_STARTUP"))
        startupReport.emplace(windows.Main());
    ShowMainWindow(application, windows.Main());
    if (application.exec() != 0)
        return ExitStatus::StartFailed;
    // The close has stopped the recording: what the log never got is lost now.
    return recording.EndStatus();
}

} // namespace ostrel
