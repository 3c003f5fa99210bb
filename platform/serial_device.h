#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace ostrel {

class ManualResetEvent;

// Line-error flags, as a report of the port's error state gives them.
inline constexpr std::uint32_t CE_RXOVER = 0x0001;   // receive buffer overflow
inline constexpr std::uint32_t CE_OVERRUN = 0x0002;  // hardware overrun
inline constexpr std::uint32_t CE_RXPARITY = 0x0004; // parity error
inline constexpr std::uint32_t CE_FRAME = 0x0008;    // framing error
inline constexpr std::uint32_t CE_BREAK = 0x0010;    // break condition

// The one comm event used: a line error occurred.
inline constexpr std::uint32_t EV_ERR = 0x0080;

inline constexpr std::uint32_t PURGE_TXABORT = 0x0001;
inline constexpr std::uint32_t PURGE_RXABORT = 0x0002;
inline constexpr std::uint32_t PURGE_TXCLEAR = 0x0004;
inline constexpr std::uint32_t PURGE_RXCLEAR = 0x0008;

// Line settings of a port. Parity: 0 none, 1 odd, 2 even, 3 mark, 4 space. StopBits:
// 0 one, 1 one and a half, 2 two.
struct TDCB {
    std::uint32_t BaudRate = 0;
    std::uint8_t ByteSize = 8;
    std::uint8_t Parity = 0;
    std::uint8_t StopBits = 0;
};

// In milliseconds. A read waits without limit for its first byte when both totals are 0,
// and then completes once more than ReadIntervalTimeout passes between two bytes or its
// buffer is full. Zero write totals: writes have no time-out.
struct TCommTimeouts {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

// How an operation that may finish later began.
enum class IoStart {
    Completed, // done at once; its results are in place
    Pending,   // goes on; a wait reports its completion
    Failed,    // errno tells why
};

// Results of the waits below.
inline constexpr int WaitFailed = -1;

// An error that means the device itself is gone (unplugged, its driver closed it).
bool IsInvalidHandleError(int error);

// An open serial device. Every call that returns false or IoStart::Failed leaves the
// reason in errno of the calling thread, as the system calls do.
//
// One reader thread and one writer thread work on it at the same time: the read and the
// comm-event wait belong to the reader, the write to the writer; the rest may be called from
// any thread.
class CommDevice {
public:
    virtual ~CommDevice() = default;

    virtual bool GetCommState(TDCB& dcb) = 0;
    // All or nothing: a setting the driver cannot do fails with EINVAL and changes nothing.
    virtual bool SetCommState(const TDCB& dcb) = 0;
    virtual bool SetCommTimeouts(const TCommTimeouts& timeouts) = 0;
    virtual bool SetCommMask(std::uint32_t mask) = 0;
    // Discards what waits in the driver's queues; PURGE_RXABORT and PURGE_TXABORT end an
    // outstanding read or write early.
    virtual bool PurgeComm(std::uint32_t flags) = 0;
    // The CE_* flags gathered since the last call; clears them.
    virtual bool ClearCommError(std::uint32_t* errors) = 0;

    // Reader: one read outstanding at a time. The buffer must stay valid until the read
    // has completed. Completed at once only when `size` bytes were already waiting.
    virtual IoStart ReadFile(char* buffer, std::uint32_t size, std::uint32_t* count) = 0;
    // After the wait reported the read: the bytes it delivered (0 at an end of
    // file); a line that hung up fails with an invalid-handle error.
    virtual bool GetReadResult(std::uint32_t* count) = 0;
    // Reader: completes when an event of the mask occurs; the mask then holds it.
    virtual IoStart WaitCommEvent(std::uint32_t* mask) = 0;
    virtual bool GetCommEventResult() = 0;
    // Blocks until the stop event is set (0), the comm-event wait completes (1) or the read
    // completes (2), the lowest first when several are. WaitFailed on failure. Never wakes
    // while the line is idle.
    virtual int WaitForReader(const ManualResetEvent& stop) = 0;

    // Writer: one write outstanding at a time; the data must stay valid until it completed.
    virtual IoStart WriteFile(const char* data, std::uint32_t size, std::uint32_t* done) = 0;
    // Blocks until the stop event is set (0) or the write completes (1); WaitFailed.
    virtual int WaitForWriter(const ManualResetEvent& stop) = 0;
    // After the wait reported the write: all bytes it wrote.
    virtual bool GetWriteResult(std::uint32_t* done) = 0;
};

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

// Opens ports by their names "COM1".."COM4".
class SerialDevices {
public:
    enum class OpenError {
        None,
        CannotOpen,     // unknown name, missing device, in use, no permission
        NotACommDevice, // a file, a folder, or a device that is no terminal
    };

    virtual ~SerialDevices() = default;
    // Exclusive: a second open of the same device fails while the first is open. The device
    // is raw: bytes pass unchanged, nothing is echoed, the modem lines do not block it.
    virtual std::unique_ptr<CommDevice> Open(const QString& portName, OpenError* error) = 0;
};

// The devices named in section "Devices" of the settings file (keys COM1..COM4, by default
// /dev/ttyS0../dev/ttyS3), read at every open.
class LinuxSerialDevices final : public SerialDevices {
public:
    // `counters` makes the line-error counter of a newly opened device from its descriptor;
    // by default the driver's own counters.
    explicit LinuxSerialDevices(QString settingsFile,
                                std::function<LineErrorCounter(int descriptor)> counters = {});

    std::unique_ptr<CommDevice> Open(const QString& portName, OpenError* error) override;
    // The device path a port name stands for; empty for a name that stands for none.
    QString DevicePath(const QString& portName) const;
    // For this run only, every port name opens `device` (the settings file is not changed).
    void SetEveryPort(const QString& device) { FEveryPort = device; }

private:
    QString FSettingsFile;
    QString FEveryPort;
    std::function<LineErrorCounter(int descriptor)> FCounters;
};

} // namespace ostrel
