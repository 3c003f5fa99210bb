#pragma once

#include "desktop/autostart_places.h"
#include "desktop/notify_area.h"
#include "desktop/shell_open.h"
#include "forms/form_services.h"
#include "forms/main_form.h"
#include "forms/setup_form.h"
#include "ports/serial_port_catalog.h"

namespace ostrel {

class Recording;
class UserDialogs;
struct ProgramOptions;
struct ProgramPaths;

// The window program's two windows on a recording, with what they need from the desktop:
// its shell, its tray, the autostart places and the machine's ports. The main window is the
// engine's view; the devices the dialog applies are the recording's from then on. Must go
// before the recording.
class ProgramWindows {
public:
    ProgramWindows(Recording& recording, const ProgramPaths& paths, const ProgramOptions& options,
                   UserDialogs& dialogs);
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TfrmMain& Main() { return FMain; }
    TfrmSetup& Setup() { return FSetup; }

private:
    FormServices Services(Recording& recording, const ProgramPaths& paths,
                          const ProgramOptions& options, UserDialogs& dialogs);

    DesktopShellOpen FShell;
    QtNotifyArea FTray;
    AutoStartPlaces FAutoStart = AutoStartPlaces::ForThisUser();
    const QtSerialPortCatalog FPorts;
    const FormServices FServices;
    TfrmMain FMain;
    TfrmSetup FSetup;
};

} // namespace ostrel
