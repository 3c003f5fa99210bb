#include "small_disk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace ostrel::test {

namespace {

const char FillerName[] = "/.filler";

} // namespace

SmallDisk::SmallDisk(const QString& folder, int sizeKiB) : FFolder(folder) {
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) == 0) {
        FMounted = true;
    } else {
        FReason = QStringLiteral("cannot mount a small tmpfs on %1 (%2); a full disk needs root")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

SmallDisk::~SmallDisk() {
    // Lazily, so a file the program under test still holds open does not keep it mounted.
    if (FMounted)
        ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
}

void SmallDisk::Fill() {
    const int file = ::open(QFile::encodeName(FFolder + QLatin1String(FillerName)).constData(),
                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file == -1)
        return;
    // Byte by byte at the end, so that not even a partial block stays free.
    static const char block[4096] = {};
    for (std::size_t size = sizeof block; size > 0;) {
        if (::write(file, block, size) < 0 && errno != EINTR)
            size /= 2;
    }
    ::close(file);
}

void SmallDisk::Free() {
    QFile::remove(FFolder + QLatin1String(FillerName));
}

} // namespace ostrel::test
