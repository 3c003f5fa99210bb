#include "single_instance.h"

#include "errors/exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {

namespace {

// The one request there is: show the window again. The sender's name may follow it, up to
// the end of the stream; a holder that reads only the code still obeys it.
constexpr std::uint32_t WM_RESTOREAPP = 32885;
// A name is a path; anything longer is cut there.
constexpr std::size_t MaxNameBytes = 4096;

QString Failure(const QString& what, const QString& path, int error) {
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, SystemErrorText(error));
}

// False when the path does not fit into a socket address.
bool SocketAddress(const QString& path, sockaddr_un& address, socklen_t& length) {
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (std::size_t(bytes.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(bytes.size()) + 1);
    return true;
}

// A first instance that is still starting may not listen yet; it then gets no signal.
void SendRestoreRequest(const QString& socketPath, const QString& self) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!SocketAddress(socketPath, address, length))
        return;
    const FileHandle client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!client.IsOpen())
        return;
    int connected;
    do
        connected =
            ::connect(client.Descriptor(), reinterpret_cast<const sockaddr*>(&address), length);
    while (connected == -1 && errno == EINTR);
    if (connected == 0) {
        const std::uint32_t code = WM_RESTOREAPP;
        QByteArray message(reinterpret_cast<const char*>(&code), sizeof code);
        message += QFile::encodeName(self).left(qsizetype(MaxNameBytes));
        [[maybe_unused]] const ssize_t sent = ::send(client.Descriptor(), message.constData(),
                                                     std::size_t(message.size()), MSG_NOSIGNAL);
    }
}

// What the holder wrote into its lock file of itself.
QString ReadHolderName(int lock) {
    QByteArray name(qsizetype(MaxNameBytes), Qt::Uninitialized);
    ssize_t got;
    do
        got = ::pread(lock, name.data(), MaxNameBytes, 0);
    while (got == -1 && errno == EINTR);
    if (got <= 0)
        return {};
    name.truncate(qsizetype(got));
    return QFile::decodeName(name);
}

// The holder names itself in its lock file, for a later start to read without a reply.
void WriteHolderName(int lock, const QString& self) {
    const QByteArray name = QFile::encodeName(self).left(qsizetype(MaxNameBytes));
    if (::ftruncate(lock, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written =
        ::pwrite(lock, name.constData(), std::size_t(name.size()), 0);
}

// The request up to the sender's close, waiting no longer than `limitMs` in all.
QByteArray ReadRequest(int peer, int limitMs) {
    QByteArray request;
    QDeadlineTimer deadline(limitMs);
    char buffer[512];
    while (std::size_t(request.size()) < sizeof(std::uint32_t) + MaxNameBytes) {
        pollfd waiting{peer, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, int(deadline.remainingTime()));
        if (ready == -1 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == -1 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        request.append(buffer, qsizetype(got));
    }
    return request;
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, RestoreHandler onRestore,
                               const QString& self)
    : FOnRestore(std::move(onRestore)) {
    Q_ASSERT(!name.isEmpty() && !name.contains(u'/'));
    if (folder.isEmpty()) {
        FProblem = QCoreApplication::translate("SingleInstance",
                                               "у пользователя нет своей папки времени выполнения");
        return;
    }
    const QString lockPath = folder + u'/' + name + QStringLiteral(".lock");
    FSocketPath = folder + u'/' + name + QStringLiteral(".socket");

    // A plain file that only the lock marks: it is left in place, since removing it would let
    // a third start lock a new file while the second still waits on the old one.
    FLock = FileHandle(::open(QFile::encodeName(lockPath).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!FLock.IsOpen()) {
        const int error = errno;
        FProblem =
            Failure(QCoreApplication::translate("SingleInstance", "не удаётся открыть блокировку"),
                    lockPath, error);
        return;
    }
    int locked;
    do
        locked = ::flock(FLock.Descriptor(), LOCK_EX | LOCK_NB);
    while (locked == -1 && errno == EINTR);
    if (locked == -1) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            FHolder = ReadHolderName(FLock.Descriptor());
        FLock.Close();
        if (error == EWOULDBLOCK) {
            FRole = Role::Second;
            SendRestoreRequest(FSocketPath, self);
        } else {
            FProblem =
                Failure(QCoreApplication::translate("SingleInstance", "не удаётся заблокировать"),
                        lockPath, error);
        }
        return;
    }
    FRole = Role::First;
    WriteHolderName(FLock.Descriptor(), self);
    if (FOnRestore)
        Listen();
}

SingleInstance::SingleInstance(const GuardFolder& folder, const QString& name,
                               RestoreHandler onRestore, const QString& self)
    : SingleInstance(folder.Folder, name, std::move(onRestore), self) {
    if (folder.Folder.isEmpty() && !folder.Problem.isEmpty())
        FProblem = folder.Problem;
}

SingleInstance::~SingleInstance() {
    FNotifier.reset();
    // Removed while the lock is still held, so it never takes away a later holder's socket.
    if (FSocket.IsOpen())
        ::unlink(QFile::encodeName(FSocketPath).constData());
}

void SingleInstance::Listen() {
    sockaddr_un address;
    socklen_t length = 0;
    if (!SocketAddress(FSocketPath, address, length)) {
        FProblem =
            QCoreApplication::translate("SingleInstance", "слишком длинное имя сокета \"%1\"")
                .arg(FSocketPath);
        return;
    }
    // A socket left by a holder that crashed; nobody else listens on it while we hold the lock.
    const QByteArray path = QFile::encodeName(FSocketPath);
    if (::unlink(path.constData()) == -1 && errno != ENOENT) {
        const int error = errno;
        FProblem = Failure(
            QCoreApplication::translate("SingleInstance", "не удаётся удалить старый сокет"),
            FSocketPath, error);
        return;
    }
    FSocket = FileHandle(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!FSocket.IsOpen() ||
        ::bind(FSocket.Descriptor(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(FSocket.Descriptor(), 8) != 0) {
        const int error = errno;
        FProblem = Failure(
            QCoreApplication::translate("SingleInstance", "не удаётся принимать запросы на"),
            FSocketPath, error);
        FSocket.Close();
        return;
    }
    FNotifier = std::make_unique<QSocketNotifier>(FSocket.Descriptor(), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { AcceptRequests(); });
}

void SingleInstance::AcceptRequests() {
    for (;;) {
        const FileHandle peer(::accept4(FSocket.Descriptor(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer.IsOpen()) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: all taken
        }
        // The folder keeps other users out; root can still come in, and is not obeyed either.
        ucred credentials{};
        socklen_t size = sizeof credentials;
        const bool sameUser =
            ::getsockopt(peer.Descriptor(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
            credentials.uid == ::geteuid();
        // The sender writes at once and closes; never let a silent peer hold the loop.
        const QByteArray request = sameUser ? ReadRequest(peer.Descriptor(), 200) : QByteArray();
        std::uint32_t code = 0;
        if (std::size_t(request.size()) >= sizeof code)
            std::memcpy(&code, request.constData(), sizeof code);
        if (code == WM_RESTOREAPP && FOnRestore)
            FOnRestore(QFile::decodeName(request.mid(sizeof code)));
    }
}

QString SingleInstance::UnguardedText() const {
    return QCoreApplication::translate("SingleInstance", "работа без защиты от второй копии: %1")
        .arg(FProblem);
}

} // namespace ostrel
