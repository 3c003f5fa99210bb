#include "single_instance.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {

namespace {

// The one request there is: show the window again.
constexpr std::uint32_t WM_RESTOREAPP = 32885;

// An abstract socket: no file to leave behind, and the kernel frees the name with the last
// descriptor, so it dies with the process that holds it.
socklen_t AbstractAddress(const QString& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const QByteArray bytes = name.toUtf8().left(int(sizeof address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, bytes.constData(), std::size_t(bytes.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(bytes.size()));
}

bool SendRestoreRequest(const sockaddr_un& address, socklen_t length) {
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client == -1)
        return false;
    bool sent = false;
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        const std::uint32_t message = WM_RESTOREAPP;
        sent = ::send(client, &message, sizeof message, MSG_NOSIGNAL) == ssize_t(sizeof message);
    }
    ::close(client);
    return sent;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, std::function<void()> onRestore)
    : FOnRestore(std::move(onRestore)) {
    sockaddr_un address;
    const socklen_t length = AbstractAddress(name, address);
    FSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FSocket == -1)
        return; // no guard: run anyway
    if (::bind(FSocket, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::listen(FSocket, 8) == 0) {
        FRole = Role::First;
        FNotifier = std::make_unique<QSocketNotifier>(FSocket, QSocketNotifier::Read);
        connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { AcceptRequests(); });
        return;
    }
    const int error = errno;
    ::close(FSocket);
    FSocket = -1;
    if (error != EADDRINUSE)
        return;
    FRole = Role::Second;
    // A first instance that is still starting may not listen yet; it then gets no signal.
    SendRestoreRequest(address, length);
}

SingleInstance::~SingleInstance() {
    FNotifier.reset();
    if (FSocket != -1)
        ::close(FSocket);
}

void SingleInstance::AcceptRequests() {
    for (;;) {
        const int peer = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer == -1) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: all taken
        }
        ucred credentials{};
        socklen_t size = sizeof credentials;
        const bool sameUser =
            ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
            credentials.uid == ::getuid();
        std::uint32_t message = 0;
        bool received = false;
        if (sameUser) {
            // The sender writes at once and closes; never let a silent peer hold the loop.
            pollfd waiting{peer, POLLIN, 0};
            if (::poll(&waiting, 1, 200) > 0)
                received =
                    ::recv(peer, &message, sizeof message, MSG_DONTWAIT) == ssize_t(sizeof message);
        }
        ::close(peer);
        if (received && message == WM_RESTOREAPP && FOnRestore)
            FOnRestore();
    }
}

} // namespace ostrel
