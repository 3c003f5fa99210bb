/*
 * Plain blocking IPv4 TCP helpers for 127.0.0.1. Each function makes its own Socket, whose
 * destructor closes the descriptor on every return path, so no connection outlives a call.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ostrel::test {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Ports are in host order everywhere outside this structure; it needs network order.
    address.sin_port = htons(std::uint16_t(port));
    return address;
}

// A TCP socket closed when it goes out of scope.
class Socket {
public:
    Socket() : FDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (FDescriptor != -1)
            ::close(FDescriptor);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Connect(int port) const {
        const sockaddr_in address = Loopback(port);
        return FDescriptor != -1 &&
               ::connect(FDescriptor, reinterpret_cast<const sockaddr*>(&address),
                         sizeof address) == 0;
    }
    int Descriptor() const { return FDescriptor; }

private:
    int FDescriptor;
};

} // namespace

int UnusedLoopbackPort() {
    const Socket probe;
    // Port 0: the kernel picks a free one, which stays free for a while after the close.
    sockaddr_in address = Loopback(0);
    // In and out: getsockname reads it as the room available and writes back the length used.
    socklen_t size = sizeof address;
    if (probe.Descriptor() == -1 ||
        ::bind(probe.Descriptor(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(probe.Descriptor(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool Listens(int port) {
    // The temporary closes at the end of this statement, so a listener sees a connection that
    // brings no bytes.
    return Socket().Connect(port);
}

bool Send(int port, const QByteArray& bytes) {
    const Socket peer;
    if (!peer.Connect(port))
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the test process.
        const ssize_t part = ::send(peer.Descriptor(), bytes.constData() + done,
                                    size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            return false;
        // A send may take only part: after 300 of 1000 bytes, the next one starts at offset 300.
        done += part;
    }
    return true;
}

} // namespace ostrel::test
