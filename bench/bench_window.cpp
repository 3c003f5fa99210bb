#include "bench_window.h"

#include "controls/memo.h"
#include "forms/form_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWindow>

#include <stdexcept>

namespace ostrel::bench {

namespace {

constexpr int ExposeTimeoutMs = 5000;

FormServices Services(const QString& settingsFile, const QString& programFolder, const Clock& clock,
                      UserDialogs& dialogs, ShellOpen& shell, NotifyArea& tray) {
    FormServices services;
    services.SettingsFile = settingsFile;
    services.ProgramPath = programFolder + QStringLiteral("ostrel");
    services.ProgramFolder = programFolder;
    services.Time = &clock;
    services.Dialogs = &dialogs;
    services.Shell = &shell;
    services.Tray = &tray;
    return services;
}

} // namespace

void UseOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

BenchWindow::BenchWindow(TCEngine& engine, const QString& settingsFile,
                         const QString& programFolder, const Clock& clock, Shown shown)
    : FMain(engine, Services(settingsFile, programFolder, clock, FDialogs, FShell, FTray)) {
    if (shown == Shown::No)
        return;
    FMain.show();
    // Measured from the first frame on, as the user sees the window.
    const QDeadlineTimer deadline(ExposeTimeoutMs);
    // The window handle may be null until the native window is made, so it is tested first on each
    // turn.
    while (!(FMain.windowHandle() && FMain.windowHandle()->isExposed())) {
        if (deadline.hasExpired())
            throw std::runtime_error("the main window was not exposed");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One more pass handles events the exposure left queued, before measuring starts.
    QCoreApplication::processEvents();
}

qsizetype BenchWindow::MemoLines() const {
    // Two lines held as "a\nb\n" make three blocks, which gives 2.
    return FMain.Memo->LineCount() - 1;
}

} // namespace ostrel::bench
