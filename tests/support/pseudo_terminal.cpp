/*
 * Opens the master of a pseudo-terminal and moves bytes through it, pairing a non-blocking
 * descriptor with poll() so that waits have a limit. A failed setup is reported as a test failure
 * and leaves the object closed, with FMaster at -1.
 */
#include "pseudo_terminal.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ostrel::test {

PseudoTerminal::PseudoTerminal() {
    // Non-blocking mode lets Read() stop once the queue is drained. Close-on-exec keeps child
    // programs from holding the master open after Close().
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (FMaster == -1 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        Close();
        return;
    }
    char name[128] = {};
    if (::ptsname_r(FMaster, name, sizeof name) != 0) {
        ADD_FAILURE() << "no slave name: " << std::strerror(errno);
        Close();
        return;
    }
    FSlavePath = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal() {
    Close();
}

bool PseudoTerminal::Write(const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(FMaster, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd waiting{FMaster, POLLOUT, 0};
        // A full queue is waited on here. The limit applies to each wait, not to the whole write,
        // so a slow reader that keeps reading is fine.
        if (::poll(&waiting, 1, Patience()) == 0)
            return false;
    }
    return true;
}

QByteArray PseudoTerminal::Read(int timeoutMs) {
    QByteArray received;
    pollfd waiting{FMaster, POLLIN, 0};
    // Only the first byte is waited for, so a longer message may take several calls.
    if (::poll(&waiting, 1, timeoutMs) <= 0)
        return received;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(FMaster, buffer, sizeof buffer)) > 0)
        received.append(buffer, n);
    return received;
}

bool PseudoTerminal::SlaveOpen() const {
    // A master reports a hang-up for as long as nobody holds its slave.
    pollfd state{FMaster, 0, 0};
    return ::poll(&state, 1, 0) >= 0 && !(state.revents & POLLHUP);
}

void PseudoTerminal::Close() {
    if (FMaster != -1) {
        ::close(FMaster);
        // The reset keeps the destructor from closing a descriptor number that has since been
        // reused.
        FMaster = -1;
    }
}

} // namespace ostrel::test
