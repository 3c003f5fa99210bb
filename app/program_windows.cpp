/*
 * Builds the main and settings windows around one recording and connects them to its engine and
 * devices. Both windows are handed the same FormServices, which holds pointers and a reference to
 * objects owned elsewhere, so the recording and the dialogs must outlive this object.
 */
#include "program_windows.h"

#include "app/options.h"
#include "app/program_paths.h"
#include "app/recording.h"

namespace ostrel {

ProgramWindows::ProgramWindows(Recording& recording, const ProgramPaths& paths,
                               const ProgramOptions& options, UserDialogs& dialogs)
    : FServices(Services(recording, paths, options, dialogs)), FMain(recording.Engine(), FServices),
      FSetup(recording.Engine(), FMain, FServices) {
    recording.Engine().SetView(&FMain);
    // The windows need each other: FSetup takes FMain when it is built, so FMain can learn of
    // FSetup only here.
    FMain.SetSetupForm(&FSetup);
    LinuxSerialDevices& devices = recording.Devices();
    QObject::connect(&FSetup, &TfrmSetup::SettingsApplied, &FSetup,
                     [&devices](const Settings& applied) { devices.SetDevices(applied.Devices); });
}

FormServices ProgramWindows::Services(Recording& recording, const ProgramPaths& paths,
                                      const ProgramOptions& options, UserDialogs& dialogs) {
    FormServices services;
    services.SettingsFile = paths.SettingsFile;
    services.ProgramPath = paths.ProgramPath;
    services.ProgramFolder = paths.ProgramFolder;
    services.StartArguments = StartArguments(options);
    services.Time = &recording.Time();
    services.Dialogs = &dialogs;
    services.Shell = &FShell;
    services.Tray = &FTray;
    services.AutoStart = &FAutoStart;
    services.Ports = &FPorts;
    LinuxSerialDevices& devices = recording.Devices();
    // Asks the devices object at each call instead of keeping a path, so lookups go to the same
    // object that SettingsApplied updates.
    services.PortDevice = [&devices](const QString& portName) {
        return devices.DevicePath(portName);
    };
    return services;
}

} // namespace ostrel
