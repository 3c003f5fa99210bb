#pragma once

#include "engine/engine.h"

namespace ostrel {

class Clock;
class FileSystem;
class LinuxSerialDevices;
struct Settings;

// The engine's surroundings in a real run, with a window or without: the stored settings, the
// ports' devices, the system's clock and files. They must outlive the engine.
EngineEnvironment RecordingEnvironment(const Settings& settings, LinuxSerialDevices& devices,
                                       const Clock& clock, FileSystem& files);

} // namespace ostrel
