// A helper the port failure tests run as another process, often as another user:
//   port_open_probe open <path>   opens the path as the program does and prints why it failed
//   port_open_probe hold <path>   opens it and takes its lock until standard input closes
//   port_open_probe keep <path>   opens it, without a lock, until standard input closes
//   port_open_probe wait          does nothing until standard input closes
#include "ports/port_open_failure.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void WaitForEndOfInput() {
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0 || (n == -1 && errno == EINTR))
            continue;
        return;
    }
}

int Open(const char* path) {
    return ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("wait")) {
        std::puts("waiting");
        std::fflush(stdout);
        WaitForEndOfInput();
        return 0;
    }
    if (argc != 3 || (mode != QLatin1String("open") && mode != QLatin1String("hold") &&
                      mode != QLatin1String("keep"))) {
        std::fprintf(stderr, "usage: %s open|hold|keep <path> | wait\n", argv[0]);
        return 2;
    }
    const int descriptor = Open(argv[2]);
    if (descriptor == -1) {
        const int error = errno;
        const QByteArray text =
            ostrel::PortOpenFailureText(QFile::decodeName(argv[2]), error).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 1;
    }
    if (mode == QLatin1String("open")) {
        std::puts("opened");
        return 0;
    }
    if (mode == QLatin1String("hold") && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "flock: %s\n", std::strerror(errno));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    WaitForEndOfInput();
    return 0;
}
