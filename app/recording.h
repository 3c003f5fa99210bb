#pragma once

#include "demo/demo_port.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ports/serial_device.h"
#include "settings/settings.h"

#include <QString>

#include <memory>
#include <optional>

namespace ostrel {

// What records in a real run, with a window or without: the settings the run read, the
// ports' devices (each port the demo's device when the demo is asked for), the system's clock
// and files, and the engine on them, set to the settings' port. Made once the run's application
// object exists; the views come after it and must go before it.
class Recording {
public:
    // A demo device the system cannot give leaves the ports as the settings name them;
    // DemoProblem() says why.
    Recording(Settings settings, bool demo);
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    const Settings& StartSettings() const { return FSettings; }
    LinuxSerialDevices& Devices() { return FDevices; }
    const Clock& Time() const { return FClock; }
    FileSystem& Files() { return FFiles; }
    TCEngine& Engine() { return FEngine; }
    const TCEngine& Engine() const { return FEngine; }
    // Playing from the start; none when not asked for or not given.
    DemoPort* Demo() const { return FDemo.get(); }
    const QString& DemoProblem() const { return FDemoProblem; }

    // Starts as a start nobody clicked: a device that is missing or held by another program
    // is waited for. What kept it from starting; none when it started or waits.
    std::optional<QString> StartUnattended();
    // The port closed with what its reader had taken in handed over, the log closed, the
    // port let go. A stop that fails (which the engine has shown) is said on standard error.
    void Stop();
    // Once the recording has stopped: bytes of this run that never reached the log make the
    // run a failure, also when it stopped cleanly.
    int EndStatus() const;

private:
    SystemClock FClock;
    PosixFileSystem FFiles;
    const Settings FSettings;
    LinuxSerialDevices FDevices;
    QString FDemoProblem;
    std::unique_ptr<DemoPort> FDemo;
    TCEngine FEngine;
};

} // namespace ostrel
