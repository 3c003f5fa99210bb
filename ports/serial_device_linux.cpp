/*
 * Finds out with a short open why a path does not serve as a port, reads and compares the driver's
 * line-error counts, and maps COM names to device paths. ProbeOpenError checks the kind of the
 * file before it tries the lock, and closing its descriptor gives the lock back.
 * LinuxSerialDevices supplies the path for an open and then the counter for the resulting
 * descriptor.
 */
#include "serial_device.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

// On failure returns -1 and leaves errno for the caller to read at once.
int OpenForProbe(const QString& path) {
    int descriptor;
    do {
        // Non-blocking: a missing carrier must not hold the probe up; no controlling terminal.
        descriptor =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor == -1 && errno == EINTR);
    return descriptor;
}

} // namespace

// The counter keeps only the descriptor's number and does not own it, so it must not be used after
// the close, when the number may belong to another file. A failed reading leaves counts untouched.
LineErrorCounter DriverLineErrorCounter(int descriptor) {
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
    // Frame going from 4294967295 to 2 still sets CE_FRAME, which a test for "greater" would miss.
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

int ProbeOpenError(const QString& path, bool* notATerminal) {
    *notATerminal = false;
    const int descriptor = OpenForProbe(path);
    if (descriptor == -1) {
        const int error = errno;
        // A folder cannot be opened for writing, but is as much the wrong kind as a file.
        *notATerminal = error == EISDIR;
        // The terminal's exclusive mode refuses every open but root's while it is held.
        return error == EBUSY ? EWOULDBLOCK : error;
    }
    int error = 0;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        error = errno;
    else if (!S_ISCHR(status.st_mode) || !::isatty(descriptor))
        *notATerminal = true;
    else
        error = LockExclusively(descriptor);
    ::close(descriptor);
    // A result of 0 does not alone mean a usable port: a regular file gives 0 with notATerminal
    // set.
    return error;
}

// The lock belongs to the open file description, so a second open is refused even within the same
// process.
int LockExclusively(int descriptor) {
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

LinuxSerialDevices::LinuxSerialDevices(Devices devices,
                                       std::function<LineErrorCounter(int descriptor)> counters)
    : FDevices(std::move(devices)), FCounters(std::move(counters)) {}

// "com2" gives FDevices[1]. The device for every port replaces only known names, so "COM5" stays
// empty.
QString LinuxSerialDevices::DevicePath(const QString& portName) const {
    for (int number = 1; number <= PortCount; ++number) {
        const QString key = QStringLiteral("COM%1").arg(number);
        if (portName.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (!FEveryPort.isEmpty())
            return FEveryPort;
        return FDevices[std::size_t(number - 1)];
    }
    return {};
}

LineErrorCounter LinuxSerialDevices::CounterFor(int descriptor) const {
    return FCounters ? FCounters(descriptor) : DriverLineErrorCounter(descriptor);
}

} // namespace ostrel
