/*
 * Builds the engine on the run's settings, devices, clock and files, and starts and stops it for a
 * run nobody attends. An Exception from the engine's change of state goes back to the caller as
 * text on a start, and to standard error on a stop.
 */
#include "recording.h"

#include "app/options.h"
#include "errors/exception.h"
#include "platform/standard_error.h"
#include "platform/state_folder.h"
#include "serial/kest_comm32.h"

namespace ostrel {

namespace {

// Opened before the engine, so that its first port is already the demo's.
std::unique_ptr<DemoPort> OpenDemo(bool wanted, LinuxSerialDevices& devices, QString& problem) {
    if (!wanted)
        return nullptr;
    std::unique_ptr<DemoPort> demo = DemoPort::Open(&problem);
    if (demo) {
        devices.SetEveryPort(demo->SlavePath());
        demo->Play({});
    }
    return demo;
}

EngineEnvironment RecordingEnvironment(const Settings& settings, LinuxSerialDevices& devices,
                                       const Clock& clock, FileSystem& files) {
    EngineEnvironment environment;
    environment.Log = settings.Log;
    environment.Signals = settings.Signals;
    environment.PortDevice = [&devices](const QString& port) { return devices.DevicePath(port); };
    environment.Clock = &clock;
    environment.Files = &files;
    environment.StateFolder = ProgramStateFolder();
    environment.CreatePort = [&devices] { return std::make_unique<TKestComm32>(devices); };
    return environment;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here.
// FDemoProblem must stay declared before FDemo, since OpenDemo writes into it, and FDemo before
// FEngine.
Recording::Recording(Settings settings, bool demo)
    : FSettings(std::move(settings)), FDevices(FSettings.Devices),
      FDemo(OpenDemo(demo, FDevices, FDemoProblem)),
      FEngine(RecordingEnvironment(FSettings, FDevices, FClock, FFiles)) {
    FEngine.SetPortSettings(FSettings.Port);
}

std::optional<QString> Recording::StartUnattended() {
    try {
        FEngine.ChangeState(TRecordCommand::rcStart, TStartOrigin::Unattended);
    } catch (const Exception& error) {
        return error.Message();
    }
    return std::nullopt;
}

void Recording::Stop() {
    try {
        FEngine.ChangeState(TRecordCommand::rcStop);
    } catch (const Exception& error) {
        ReportOnStandardError(error.Message(), ReportPriority::Error);
    }
    // Outside the try block, so that the port is let go also after a stop that raised an
    // Exception.
    FEngine.FreeComm();
}

int Recording::EndStatus() const {
    // A single lost byte is enough for BytesLost.
    return FEngine.LostBytes() > 0 ? ExitStatus::BytesLost : ExitStatus::Ok;
}

} // namespace ostrel
