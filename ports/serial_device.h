#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace ostrel {

// Line-error flags, as a report of the port's error state gives them.
inline constexpr std::uint32_t CE_RXOVER = 0x0001;   // receive buffer overflow
inline constexpr std::uint32_t CE_OVERRUN = 0x0002;  // hardware overrun
inline constexpr std::uint32_t CE_RXPARITY = 0x0004; // parity error
inline constexpr std::uint32_t CE_FRAME = 0x0008;    // framing error
inline constexpr std::uint32_t CE_BREAK = 0x0010;    // break condition

// Counts the driver keeps of each kind of line error since the device was opened.
struct LineErrorCounts {
    std::uint32_t Frame = 0;
    std::uint32_t Overrun = 0;
    std::uint32_t Parity = 0;
    std::uint32_t BufferOverrun = 0;
    std::uint32_t Break = 0;
};

// Reads the counts of one open device; false when the driver keeps none.
using LineErrorCounter = std::function<bool(LineErrorCounts& counts)>;

// The driver's own counters of the open terminal `descriptor`.
LineErrorCounter DriverLineErrorCounter(int descriptor);
// The CE_* flags of the kinds whose count changed between two readings.
std::uint32_t GrownErrors(const LineErrorCounts& before, const LineErrorCounts& now);

// Why a device path does not open as a port, learnt with an open of our own after the
// port's library failed: the errno of the open, EWOULDBLOCK when another open holds the
// device exclusively, 0 when the open works now. `notATerminal` is set for a path that
// opens but is no line (a file, a folder, /dev/null).
int ProbeOpenError(const QString& path, bool* notATerminal);
// Takes the device's lock on the open `descriptor`: 0, or the errno (EWOULDBLOCK while
// another open holds it). The terminal's own exclusive mode does not stop root; this does.
int LockExclusively(int descriptor);

// The port names "COM1".."COM4" and the devices they stand for.
class SerialDevices {
public:
    virtual ~SerialDevices() = default;
    // The device path a port name stands for; empty for a name that stands for none.
    virtual QString DevicePath(const QString& portName) const = 0;
    // The line-error counter of a device just opened as `descriptor`.
    virtual LineErrorCounter CounterFor(int descriptor) const = 0;
};

// The devices the port names COM1..COM4 stand for, as the settings give them (section
// "Devices" of the settings file); taken at every open.
class LinuxSerialDevices final : public SerialDevices {
public:
    static constexpr int PortCount = 4;
    using Devices = std::array<QString, PortCount>;

    // `counters` makes the line-error counter of a newly opened device from its descriptor;
    // by default the driver's own counters.
    explicit LinuxSerialDevices(Devices devices,
                                std::function<LineErrorCounter(int descriptor)> counters = {});

    QString DevicePath(const QString& portName) const override;
    LineErrorCounter CounterFor(int descriptor) const override;
    // The devices of the next open, as the settings dialog applies them.
    void SetDevices(const Devices& devices) { FDevices = devices; }
    // For this run only, every port name opens `device` (the settings file is not changed).
    void SetEveryPort(const QString& device) { FEveryPort = device; }

private:
    Devices FDevices;
    QString FEveryPort;
    std::function<LineErrorCounter(int descriptor)> FCounters;
};

} // namespace ostrel
