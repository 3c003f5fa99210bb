#include "serial_device.h"

#include "ini_file.h"
#include "serial_speed.h"
#include "sync_event.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ostrel {

bool IsInvalidHandleError(int error) {
    return error == EBADF || error == EIO || error == ENXIO || error == ENODEV;
}

namespace {

// CLOCK_MONOTONIC: a read's interval must not jump with the wall clock.
using Clock = std::chrono::steady_clock;

constexpr int PortCount = 4;

// Poll results that mean the line is gone rather than readable.
constexpr short HangUpEvents = POLLHUP | POLLERR | POLLNVAL;

struct ClassicRate {
    std::uint32_t Rate;
    speed_t Code;
};

// The rates termios names; B0 (hang up) only to put back settings that had it.
constexpr ClassicRate ClassicRates[] = {
    {0, B0},
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
    {500000, B500000},
    {576000, B576000},
    {921600, B921600},
    {1000000, B1000000},
    {1152000, B1152000},
    {1500000, B1500000},
    {2000000, B2000000},
    {2500000, B2500000},
    {3000000, B3000000},
    {3500000, B3500000},
    {4000000, B4000000},
};

std::optional<speed_t> ClassicCode(std::uint32_t rate) {
    for (const ClassicRate& entry : ClassicRates) {
        if (entry.Rate == rate)
            return entry.Code;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ClassicRateOf(speed_t code) {
    for (const ClassicRate& entry : ClassicRates) {
        if (entry.Code == code)
            return entry.Rate;
    }
    return std::nullopt;
}

class UniqueFd {
public:
    explicit UniqueFd(int descriptor = -1) noexcept : FDescriptor(descriptor) {}
    ~UniqueFd() {
        if (FDescriptor != -1)
            ::close(FDescriptor);
    }
    UniqueFd(UniqueFd&& other) noexcept : FDescriptor(std::exchange(other.FDescriptor, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        UniqueFd old(std::exchange(FDescriptor, std::exchange(other.FDescriptor, -1)));
        return *this;
    }

    int Get() const noexcept { return FDescriptor; }
    explicit operator bool() const noexcept { return FDescriptor != -1; }

private:
    int FDescriptor;
};

// The complete line settings: termios alone loses a rate set through termios2.
struct LineSettings {
    termios Termios{};
    std::uint32_t Rate = 0;
};

int ReadSettings(int descriptor, LineSettings& settings) {
    if (::tcgetattr(descriptor, &settings.Termios) != 0)
        return errno;
    const int error = GetBaudRate(descriptor, &settings.Rate);
    if (error != ENOTSUP)
        return error;
    // A build without termios2 knows the classic rates only.
    const std::optional<std::uint32_t> rate = ClassicRateOf(::cfgetospeed(&settings.Termios));
    if (!rate)
        return EINVAL;
    settings.Rate = *rate;
    return 0;
}

// Classic rates travel with the other flags in one call; any other rate needs termios2
// right after it.
int ApplySettings(int descriptor, LineSettings settings) {
    if (const std::optional<speed_t> code = ClassicCode(settings.Rate)) {
        // Without an input rate of its own the line receives at the output rate.
        settings.Termios.c_cflag &= ~CIBAUD;
        if (::cfsetospeed(&settings.Termios, *code) != 0 ||
            ::cfsetispeed(&settings.Termios, *code) != 0)
            return errno;
        return ::tcsetattr(descriptor, TCSANOW, &settings.Termios) == 0 ? 0 : errno;
    }
    if (::tcsetattr(descriptor, TCSANOW, &settings.Termios) != 0)
        return errno;
    const int error = SetBaudRate(descriptor, settings.Rate);
    return error == ENOTSUP ? EINVAL : error;
}

bool ValidLineSettings(const TDCB& dcb) {
    return dcb.BaudRate > 0 && dcb.ByteSize >= 5 && dcb.ByteSize <= 8 && dcb.Parity <= 4 &&
           (dcb.StopBits == 0 || dcb.StopBits == 2);
}

void EncodeFraming(const TDCB& dcb, termios& settings) {
    constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
    constexpr tcflag_t Parities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                     PARENB | CMSPAR};
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    settings.c_cflag |= Sizes[dcb.ByteSize - 5] | Parities[dcb.Parity];
    if (dcb.StopBits == 2)
        settings.c_cflag |= CSTOPB;
}

TDCB Decode(const LineSettings& settings) {
    const tcflag_t flags = settings.Termios.c_cflag;
    TDCB dcb;
    dcb.BaudRate = settings.Rate;
    switch (flags & CSIZE) {
    case CS5:
        dcb.ByteSize = 5;
        break;
    case CS6:
        dcb.ByteSize = 6;
        break;
    case CS7:
        dcb.ByteSize = 7;
        break;
    default:
        dcb.ByteSize = 8;
        break;
    }
    if (!(flags & PARENB))
        dcb.Parity = 0;
    else if (flags & CMSPAR)
        dcb.Parity = (flags & PARODD) ? 3 : 4;
    else
        dcb.Parity = (flags & PARODD) ? 1 : 2;
    dcb.StopBits = (flags & CSTOPB) ? 2 : 0;
    return dcb;
}

// Drivers may report the rate their divisor gives; within 3% the line still works.
bool SameLine(const TDCB& asked, const TDCB& got) {
    const std::uint64_t difference = asked.BaudRate > got.BaudRate ? asked.BaudRate - got.BaudRate
                                                                   : got.BaudRate - asked.BaudRate;
    return asked.ByteSize == got.ByteSize && asked.Parity == got.Parity &&
           asked.StopBits == got.StopBits && difference * 100 <= std::uint64_t(asked.BaudRate) * 3;
}

LineErrorCounter DriverCounter(int descriptor) {
    return [descriptor](LineErrorCounts& counts) {
        serial_icounter_struct icount{};
        if (::ioctl(descriptor, TIOCGICOUNT, &icount) != 0)
            return false;
        counts.Frame = std::uint32_t(icount.frame);
        counts.Overrun = std::uint32_t(icount.overrun);
        counts.Parity = std::uint32_t(icount.parity);
        counts.BufferOverrun = std::uint32_t(icount.buf_overrun);
        counts.Break = std::uint32_t(icount.brk);
        return true;
    };
}

// Counters only rise; one that wrapped around has still counted new errors.
std::uint32_t GrownErrors(const LineErrorCounts& before, const LineErrorCounts& now) {
    std::uint32_t errors = 0;
    if (now.Frame != before.Frame)
        errors |= CE_FRAME;
    if (now.Overrun != before.Overrun)
        errors |= CE_OVERRUN;
    if (now.Parity != before.Parity)
        errors |= CE_RXPARITY;
    if (now.BufferOverrun != before.BufferOverrun)
        errors |= CE_RXOVER;
    if (now.Break != before.Break)
        errors |= CE_BREAK;
    return errors;
}

int HangUpError(short events) {
    return (events & POLLNVAL) ? EBADF : EIO;
}

// Owns the descriptor and undoes, in reverse order, what Open did to the device.
class PortHandle {
public:
    explicit PortHandle(UniqueFd descriptor) : FDescriptor(std::move(descriptor)) {}
    PortHandle(PortHandle&& other) noexcept
        : FDescriptor(std::move(other.FDescriptor)), FLocked(std::exchange(other.FLocked, false)),
          FExclusive(std::exchange(other.FExclusive, false)),
          FSaved(std::exchange(other.FSaved, std::nullopt)) {}
    PortHandle& operator=(PortHandle&&) = delete;
    ~PortHandle() {
        if (!FDescriptor)
            return;
        // Best effort: a device that has gone away refuses every one of these.
        const int descriptor = FDescriptor.Get();
        if (FSaved)
            ApplySettings(descriptor, *FSaved);
        if (FExclusive)
            ::ioctl(descriptor, TIOCNXCL);
        if (FLocked)
            ::flock(descriptor, LOCK_UN);
    }

    int Descriptor() const { return FDescriptor.Get(); }
    void Locked() { FLocked = true; }
    void Exclusive() { FExclusive = true; }
    void Saved(const LineSettings& settings) { FSaved = settings; }

private:
    UniqueFd FDescriptor;
    bool FLocked = false;
    bool FExclusive = false;
    std::optional<LineSettings> FSaved;
};

class LinuxCommDevice final : public CommDevice {
public:
    LinuxCommDevice(PortHandle port, LineErrorCounter counter);

    bool GetCommState(TDCB& dcb) override;
    bool SetCommState(const TDCB& dcb) override;
    bool SetCommTimeouts(const TCommTimeouts& timeouts) override;
    bool SetCommMask(std::uint32_t mask) override;
    bool PurgeComm(std::uint32_t flags) override;
    bool ClearCommError(std::uint32_t* errors) override;

    IoStart ReadFile(char* buffer, std::uint32_t size, std::uint32_t* count) override;
    bool GetReadResult(std::uint32_t* count) override;
    IoStart WaitCommEvent(std::uint32_t* mask) override;
    bool GetCommEventResult() override;
    int WaitForReader(const ManualResetEvent& stop) override;

    IoStart WriteFile(const char* data, std::uint32_t size, std::uint32_t* done) override;
    int WaitForWriter(const ManualResetEvent& stop) override;
    bool GetWriteResult(std::uint32_t* done) override;

private:
    struct Read {
        char* Buffer = nullptr;
        std::uint32_t Size = 0;
        std::uint32_t Count = 0;
        bool Outstanding = false; // not yet reported by WaitForReader
        bool Completed = false;
        int Error = 0;
        Clock::time_point LastByte;
        unsigned Purges = 0; // input purges counted when it began
    };
    struct Write {
        const char* Data = nullptr;
        std::uint32_t Size = 0;
        std::uint32_t Done = 0;
        bool Outstanding = false;
        bool Completed = false;
        int Error = 0;
    };

    int Descriptor() const { return FPort.Descriptor(); }
    void PullBytes(short events);
    int PushBytes();
    void GatherLineErrors();
    void CompleteEventIfDue();
    std::optional<Clock::duration> IntervalLeft();

    PortHandle FPort;

    // Reader thread only.
    LineErrorCounter FCounter;
    LineErrorCounts FCounts;
    Read FRead;
    int FReadFault = 0;                    // the device failed: every later read fails with this
    std::atomic<unsigned> FInputPurges{0}; // counted by any thread, watched by the reader

    // Writer thread only.
    Write FWrite;

    // Line settings: one change at a time, so that a rollback never undoes another's.
    std::mutex FSettingsLock;

    // Shared by all threads.
    std::mutex FLock;
    TCommTimeouts FTimeouts;
    std::uint32_t FMask = 0;
    std::uint32_t FErrors = 0;
    bool FEventOutstanding = false;
    bool FEventCompleted = false;
    std::uint32_t* FEventMask = nullptr;
};

LinuxCommDevice::LinuxCommDevice(PortHandle port, LineErrorCounter counter)
    : FPort(std::move(port)), FCounter(std::move(counter)) {
    // A driver that keeps no counts now keeps none later: never any line errors then.
    if (FCounter && !FCounter(FCounts))
        FCounter = nullptr;
}

bool LinuxCommDevice::GetCommState(TDCB& dcb) {
    std::lock_guard lock(FSettingsLock);
    LineSettings settings;
    if (const int error = ReadSettings(Descriptor(), settings); error != 0) {
        errno = error;
        return false;
    }
    dcb = Decode(settings);
    return true;
}

bool LinuxCommDevice::SetCommState(const TDCB& dcb) {
    if (!ValidLineSettings(dcb)) {
        errno = EINVAL;
        return false;
    }
    std::lock_guard lock(FSettingsLock);
    LineSettings before;
    if (const int error = ReadSettings(Descriptor(), before); error != 0) {
        errno = error;
        return false;
    }
    LineSettings wanted = before;
    EncodeFraming(dcb, wanted.Termios);
    wanted.Rate = dcb.BaudRate;
    int error = ApplySettings(Descriptor(), wanted);
    if (error == 0) {
        // Drivers quietly drop what they cannot do (a pseudo-terminal keeps only 8 data bits
        // without parity); only the settings read back tell.
        LineSettings now;
        error = ReadSettings(Descriptor(), now);
        if (error == 0 && !SameLine(dcb, Decode(now)))
            error = EINVAL;
    }
    if (error != 0) {
        ApplySettings(Descriptor(), before);
        errno = error;
        return false;
    }
    return true;
}

bool LinuxCommDevice::SetCommTimeouts(const TCommTimeouts& timeouts) {
    std::lock_guard lock(FLock);
    FTimeouts = timeouts;
    return true;
}

bool LinuxCommDevice::SetCommMask(std::uint32_t mask) {
    std::lock_guard lock(FLock);
    FMask = mask;
    return true;
}

bool LinuxCommDevice::PurgeComm(std::uint32_t flags) {
    // The threads leave their waits on the stop event, which is set before any purge; a read
    // that is taking bytes in at this moment is abandoned (see PullBytes).
    const bool input = (flags & (PURGE_RXABORT | PURGE_RXCLEAR)) != 0;
    if (input)
        ++FInputPurges;
    const bool cleared = !(flags & PURGE_RXCLEAR) || ::tcflush(Descriptor(), TCIFLUSH) == 0;
    if (input)
        ++FInputPurges;
    if (!cleared)
        return false;
    if ((flags & PURGE_TXCLEAR) && ::tcflush(Descriptor(), TCOFLUSH) != 0)
        return false;
    return true;
}

bool LinuxCommDevice::ClearCommError(std::uint32_t* errors) {
    std::lock_guard lock(FLock);
    if (errors)
        *errors = FErrors;
    FErrors = 0;
    return true;
}

IoStart LinuxCommDevice::ReadFile(char* buffer, std::uint32_t size, std::uint32_t* count) {
    if (count)
        *count = 0;
    if (FReadFault != 0) {
        errno = FReadFault;
        return IoStart::Failed;
    }
    if (!buffer && size > 0) {
        errno = EINVAL;
        return IoStart::Failed;
    }
    FRead = Read{};
    FRead.Purges = FInputPurges.load();
    FRead.Buffer = buffer;
    FRead.Size = size;
    FRead.Outstanding = true;
    PullBytes(0);
    if (FRead.Completed && FRead.Error != 0) {
        const int error = FRead.Error;
        FRead = Read{};
        errno = error;
        return IoStart::Failed;
    }
    if (FRead.Completed && FRead.Count == size) {
        FRead = Read{};
        if (count)
            *count = size;
        return IoStart::Completed;
    }
    return IoStart::Pending;
}

bool LinuxCommDevice::GetReadResult(std::uint32_t* count) {
    if (!FRead.Completed) {
        errno = EINPROGRESS;
        return false;
    }
    if (FRead.Error != 0) {
        errno = FRead.Error;
        return false;
    }
    if (count)
        *count = FRead.Count;
    return true;
}

void LinuxCommDevice::PullBytes(short events) {
    bool gotBytes = false;
    bool endOfFile = false;
    int error = 0;
    // Short reads are normal: keep reading until nothing more waits or the buffer is full.
    while (FRead.Count < FRead.Size) {
        // A purge drops what the read held so far, as an aborted read ends, and bytes read
        // while one ran are of unknown side: a read with a hole in it never goes out. The
        // count is odd while a purge runs.
        const unsigned before = FInputPurges.load();
        if (before != FRead.Purges) {
            FRead.Purges = before;
            FRead.Count = 0;
            gotBytes = false;
        }
        const ssize_t n =
            ::read(Descriptor(), FRead.Buffer + FRead.Count, FRead.Size - FRead.Count);
        if (n > 0 && (FInputPurges.load() != before || (before & 1) != 0))
            continue;
        if (n > 0) {
            FRead.Count += std::uint32_t(n);
            gotBytes = true;
            continue;
        }
        if (n == 0) {
            endOfFile = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            error = errno;
        break;
    }
    if (gotBytes)
        FRead.LastByte = Clock::now();
    if (gotBytes || events != 0)
        GatherLineErrors();

    if (endOfFile && error == 0) {
        // A raw terminal reads "would block" when empty (VMIN 1), so 0 comes from a line
        // that hung up, as a pseudo-terminal does once its master is closed.
        pollfd state{Descriptor(), 0, 0};
        while (::poll(&state, 1, 0) == -1 && errno == EINTR) {
        }
        if ((events | state.revents) & HangUpEvents)
            error = HangUpError(events | state.revents);
    } else if (error == 0 && !gotBytes && (events & HangUpEvents)) {
        // Hung up without saying so in read: waiting again would wake at once forever.
        error = HangUpError(events);
    }

    if (error != 0) {
        // The bytes already read go out first; the failure waits for the next read.
        FReadFault = error;
        FRead.Completed = true;
        if (FRead.Count == 0)
            FRead.Error = error;
        return;
    }
    if (endOfFile || FRead.Count == FRead.Size)
        FRead.Completed = true;
}

void LinuxCommDevice::GatherLineErrors() {
    if (!FCounter)
        return;
    LineErrorCounts now;
    if (!FCounter(now))
        return;
    const std::uint32_t grown = GrownErrors(FCounts, now);
    FCounts = now;
    std::lock_guard lock(FLock);
    FErrors |= grown;
    CompleteEventIfDue();
}

// Called with FLock held.
void LinuxCommDevice::CompleteEventIfDue() {
    if (FEventOutstanding && !FEventCompleted && FErrors != 0 && (FMask & EV_ERR)) {
        *FEventMask = EV_ERR;
        FEventCompleted = true;
    }
}

IoStart LinuxCommDevice::WaitCommEvent(std::uint32_t* mask) {
    if (!mask) {
        errno = EINVAL;
        return IoStart::Failed;
    }
    if (FReadFault != 0) {
        errno = FReadFault;
        return IoStart::Failed;
    }
    std::lock_guard lock(FLock);
    FEventCompleted = false;
    FEventOutstanding = false;
    if (FErrors != 0 && (FMask & EV_ERR)) {
        *mask = EV_ERR;
        FEventCompleted = true;
        return IoStart::Completed;
    }
    *mask = 0;
    FEventMask = mask;
    FEventOutstanding = true;
    return IoStart::Pending;
}

bool LinuxCommDevice::GetCommEventResult() {
    std::lock_guard lock(FLock);
    if (!FEventCompleted) {
        errno = EINPROGRESS;
        return false;
    }
    return true;
}

// What is left of the read's interval since its last byte; none while it holds no byte.
std::optional<Clock::duration> LinuxCommDevice::IntervalLeft() {
    if (!FRead.Outstanding || FRead.Count == 0)
        return std::nullopt;
    std::uint32_t interval;
    {
        std::lock_guard lock(FLock);
        interval = FTimeouts.ReadIntervalTimeout;
    }
    return FRead.LastByte + std::chrono::milliseconds(interval) - Clock::now();
}

int LinuxCommDevice::WaitForReader(const ManualResetEvent& stop) {
    for (;;) {
        if (stop.IsSet())
            return 0;
        {
            std::lock_guard lock(FLock);
            if (FEventOutstanding && FEventCompleted) {
                FEventOutstanding = false;
                return 1;
            }
        }
        if (FRead.Outstanding && FRead.Completed) {
            FRead.Outstanding = false;
            return 2;
        }
        int timeout = -1;
        if (const std::optional<Clock::duration> left = IntervalLeft()) {
            if (*left <= Clock::duration::zero()) {
                FRead.Completed = true;
                continue;
            }
            // Rounded up: waking early would only poll again with a zero time-out.
            const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*left).count();
            timeout = int(std::min<decltype(milliseconds)>(milliseconds, INT_MAX));
        }
        // Without a read outstanding the port is left alone: a line that hung up would
        // otherwise wake the wait at once, again and again.
        pollfd waits[2] = {{stop.Descriptor(), POLLIN, 0}, {Descriptor(), POLLIN, 0}};
        const nfds_t count = FRead.Outstanding ? 2 : 1;
        if (::poll(waits, count, timeout) == -1) {
            if (errno == EINTR)
                continue;
            return WaitFailed;
        }
        if (count == 2 && waits[1].revents != 0)
            PullBytes(waits[1].revents);
    }
}

IoStart LinuxCommDevice::WriteFile(const char* data, std::uint32_t size, std::uint32_t* done) {
    if (done)
        *done = 0;
    if (!data && size > 0) {
        errno = EINVAL;
        return IoStart::Failed;
    }
    FWrite = Write{};
    FWrite.Data = data;
    FWrite.Size = size;
    if (const int error = PushBytes(); error != 0) {
        FWrite = Write{};
        errno = error;
        return IoStart::Failed;
    }
    if (FWrite.Done == size) {
        FWrite = Write{};
        if (done)
            *done = size;
        return IoStart::Completed;
    }
    FWrite.Outstanding = true;
    return IoStart::Pending;
}

// Writes what the driver takes now; 0 or the errno value of a failure.
int LinuxCommDevice::PushBytes() {
    while (FWrite.Done < FWrite.Size) {
        const ssize_t n =
            ::write(Descriptor(), FWrite.Data + FWrite.Done, FWrite.Size - FWrite.Done);
        if (n > 0) {
            FWrite.Done += std::uint32_t(n);
            continue;
        }
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        break;
    }
    return 0;
}

int LinuxCommDevice::WaitForWriter(const ManualResetEvent& stop) {
    for (;;) {
        if (stop.IsSet())
            return 0;
        if (FWrite.Outstanding && FWrite.Completed) {
            FWrite.Outstanding = false;
            return 1;
        }
        pollfd waits[2] = {{stop.Descriptor(), POLLIN, 0}, {Descriptor(), POLLOUT, 0}};
        const nfds_t count = FWrite.Outstanding ? 2 : 1;
        if (::poll(waits, count, -1) == -1) {
            if (errno == EINTR)
                continue;
            return WaitFailed;
        }
        const short events = count == 2 ? waits[1].revents : 0;
        if (events == 0)
            continue;
        const std::uint32_t before = FWrite.Done;
        int error = PushBytes();
        if (error == 0 && FWrite.Done == before && (events & HangUpEvents))
            error = HangUpError(events);
        if (error != 0) {
            FWrite.Error = error;
            FWrite.Completed = true;
        } else if (FWrite.Done == FWrite.Size) {
            FWrite.Completed = true;
        }
    }
}

bool LinuxCommDevice::GetWriteResult(std::uint32_t* done) {
    if (!FWrite.Completed) {
        errno = EINPROGRESS;
        return false;
    }
    if (FWrite.Error != 0) {
        errno = FWrite.Error;
        return false;
    }
    if (done)
        *done = FWrite.Done;
    return true;
}

using OpenError = SerialDevices::OpenError;

struct OpenResult {
    std::unique_ptr<CommDevice> Device;
    OpenError Error = OpenError::None;
    int Code = 0;
};

OpenResult Failure(OpenError kind, int code) {
    return {nullptr, kind, code};
}

// Every step undoes itself on failure through the objects it leaves behind; the caller sets
// errno, as these clobber it on their way out.
OpenResult OpenPort(const QString& path,
                    const std::function<LineErrorCounter(int descriptor)>& counters) {
    // Non-blocking: a missing carrier must not hold up the open, and only the waits may
    // block. No controlling terminal: a hang-up must not signal the program.
    UniqueFd descriptor(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!descriptor) {
        // A folder cannot be opened for writing, but is as much the wrong kind as a file.
        const int code = errno;
        return Failure(code == EISDIR ? OpenError::NotACommDevice : OpenError::CannotOpen, code);
    }
    const int fd = descriptor.Get();

    // Files and pipes open as well; only a character device can be a line.
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Failure(OpenError::CannotOpen, errno);
    if (!S_ISCHR(status.st_mode))
        return Failure(OpenError::NotACommDevice, ENOTTY);

    // Character devices that are no terminal (/dev/null) have no line to set.
    termios probe{};
    if (!::isatty(fd) || ::tcgetattr(fd, &probe) != 0)
        return Failure(OpenError::NotACommDevice, errno);

    PortHandle port(std::move(descriptor));

    // Exclusive: TIOCEXCL keeps other opens out, but not root's, so a lock on the open file
    // guards against a second copy of this program as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return Failure(OpenError::CannotOpen, errno == EWOULDBLOCK ? EBUSY : errno);
    port.Locked();
    if (::ioctl(fd, TIOCEXCL) != 0)
        return Failure(OpenError::CannotOpen, errno);
    port.Exclusive();

    // Whoever uses the device after us finds it as it was.
    LineSettings saved;
    if (const int code = ReadSettings(fd, saved); code != 0)
        return Failure(OpenError::CannotOpen, code);
    port.Saved(saved);

    // Raw: every byte passes unchanged, nothing is echoed, XON/XOFF are data, and the modem
    // lines neither block the line nor hang it up. Flow control (CRTSCTS) stays as the driver
    // had it. VMIN 1 and VTIME 0 make an empty read "would block" rather than 0.
    termios raw = saved.Termios;
    ::cfmakeraw(&raw);
    raw.c_iflag &= ~(IXON | IXOFF | IXANY);
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &raw) != 0)
        return Failure(OpenError::CannotOpen, errno);

    LineErrorCounter counter = counters ? counters(fd) : DriverCounter(fd);
    return {std::make_unique<LinuxCommDevice>(std::move(port), std::move(counter)), OpenError::None,
            0};
}

} // namespace

LinuxSerialDevices::LinuxSerialDevices(QString settingsFile,
                                       std::function<LineErrorCounter(int descriptor)> counters)
    : FSettingsFile(std::move(settingsFile)), FCounters(std::move(counters)) {}

QString LinuxSerialDevices::DevicePath(const QString& portName) const {
    for (int number = 1; number <= PortCount; ++number) {
        const QString key = QStringLiteral("COM%1").arg(number);
        if (portName.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (!FEveryPort.isEmpty())
            return FEveryPort;
        return TIniFile(FSettingsFile)
            .ReadString(QStringLiteral("Devices"), key,
                        QStringLiteral("/dev/ttyS%1").arg(number - 1));
    }
    return {};
}

std::unique_ptr<CommDevice> LinuxSerialDevices::Open(const QString& portName, OpenError* error) {
    // The settings name the device; a name they do not know stands for none.
    const QString path = DevicePath(portName);
    OpenResult result =
        path.isEmpty() ? Failure(OpenError::CannotOpen, ENOENT) : OpenPort(path, FCounters);
    if (error)
        *error = result.Error;
    if (!result.Device)
        errno = result.Code;
    return std::move(result.Device);
}

} // namespace ostrel
