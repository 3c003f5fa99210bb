/*
 * Binds a non-blocking datagram socket to a path and, on each request, drains the waiting
 * datagrams into a growing list. Any failure in the constructor leaves FSocket at -1.
 */
#include "notify_socket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel::test {

NotifySocket::NotifySocket(QString path) : FPath(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(FPath);
    // The comparison keeps a byte for the closing zero, which the zeroed structure supplies.
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FSocket != -1 &&
        ::bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(FSocket);
        FSocket = -1;
    }
}

NotifySocket::~NotifySocket() {
    // A path that could not be bound is left alone, as it may belong to another socket.
    if (FSocket != -1) {
        ::close(FSocket);
        ::unlink(QFile::encodeName(FPath).constData());
    }
}

const QStringList& NotifySocket::Messages() {
    char buffer[4096];
    while (FSocket != -1) {
        const ssize_t size = ::recv(FSocket, buffer, sizeof buffer, 0);
        // A size of 0 is an empty datagram, kept as an empty message.
        if (size >= 0)
            FMessages << QString::fromUtf8(buffer, size);
        else if (errno != EINTR)
            break; // EAGAIN: nothing more waits
    }
    return FMessages;
}

qsizetype NotifySocket::Count(const QString& message) {
    return Messages().count(message);
}

} // namespace ostrel::test
