#pragma once

#include "fakes/recording_notify_area.h"
#include "fakes/scripted_dialogs.h"
#include "forms/main_form.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <exception>

namespace ostrel {

class Clock;
class TCEngine;

namespace bench {

// Before the application object: a window benchmark needs no display unless one is named.
void UseOffscreenUnlessSet();

// A window benchmark's whole main: `run` gets the application, and an error it raises is said
// under the benchmark's name (exit status 2).
template <typename Run> int RunWindowBenchmark(const char* name, int argc, char** argv, Run run) {
    UseOffscreenUnlessSet();
    const QApplication application(argc, argv);
    try {
        return run(application);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 2;
    }
}

// The program's main window on an engine, shown and exposed unless told otherwise, with
// stand-ins for the desktop's dialogs, shell and tray. Whether it becomes the engine's view is
// the caller's choice.
class BenchWindow {
public:
    enum class Shown { Yes, No };

    BenchWindow(TCEngine& engine, const QString& settingsFile, const QString& programFolder,
                const Clock& clock, Shown shown = Shown::Yes);
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    TfrmMain& Main() { return FMain; }
    const TfrmMain& Main() const { return FMain; }
    // Received lines the memo holds: its blocks less the empty one after the last line end.
    qsizetype MemoLines() const;
    // What the window would have shown the user in an error box.
    const QStringList& Errors() const { return FDialogs.Errors; }

private:
    test::ScriptedDialogs FDialogs;
    test::RecordingShellOpen FShell;
    test::RecordingNotifyArea FTray;
    TfrmMain FMain; // last: it uses the stand-ins above
};

} // namespace bench

} // namespace ostrel
