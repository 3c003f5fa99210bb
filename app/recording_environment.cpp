/*
 * Gathers what the engine needs from its surroundings into one EngineEnvironment.
 */
#include "recording_environment.h"

#include "platform/state_folder.h"
#include "ports/serial_device.h"
#include "serial/kest_comm32.h"
#include "settings/settings.h"

namespace ostrel {

EngineEnvironment RecordingEnvironment(const Settings& settings, LinuxSerialDevices& devices,
                                       const Clock& clock, FileSystem& files) {
    EngineEnvironment environment;
    environment.Log = settings.Log;
    environment.Signals = settings.Signals;
    // Asks the devices at each call instead of keeping a path, and holds them by reference, as
    // CreatePort below does; both break if the devices go first.
    environment.PortDevice = [&devices](const QString& port) { return devices.DevicePath(port); };
    environment.Clock = &clock;
    environment.Files = &files;
    environment.StateFolder = ProgramStateFolder();
    environment.CreatePort = [&devices] { return std::make_unique<TKestComm32>(devices); };
    return environment;
}

} // namespace ostrel
