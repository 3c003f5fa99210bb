#include "loop_disk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace ostrel::test {

namespace {

constexpr int ToolTimeoutMs = 60000;

// The tool's standard output, or none when it did not end with status `okUpTo` or less.
bool Run(const QString& tool, const QStringList& arguments, QByteArray* output = nullptr,
         int okUpTo = 0) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(ToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode() <= okUpTo;
}

} // namespace

LoopDisk::LoopDisk(const QString& folder, const QString& image) : FFolder(folder), FImage(image) {
    QDir().mkpath(folder);
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(32) << 20)) {
        FReason = QStringLiteral("cannot make the disk image %1").arg(image);
        return;
    }
    file.close();
    if (!Run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image})) {
        FReason = QStringLiteral("mkfs.ext4 (e2fsprogs) cannot make a file system");
        return;
    }
    QByteArray device;
    if (!Run(QStringLiteral("losetup"),
             {QStringLiteral("--direct-io=on"), QStringLiteral("--find"), QStringLiteral("--show"),
              image},
             &device)) {
        FReason = QStringLiteral("no loop device (losetup needs root and /dev/loop*)");
        return;
    }
    FDevice = QString::fromLocal8Bit(device.trimmed());
    if (::mount(QFile::encodeName(FDevice).constData(), QFile::encodeName(folder).constData(),
                "ext4", MS_NOSUID | MS_NODEV, nullptr) != 0) {
        FReason = QStringLiteral("cannot mount %1 on %2 (%3)")
                      .arg(FDevice, folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    FMounted = true;
    QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOther |
                                      QFileDevice::ExeOther | QFileDevice::ReadOther);
}

LoopDisk::~LoopDisk() {
    // Lazily, so a file the program under test still holds open does not keep it mounted; the
    // loop device goes once the file system lets it go.
    if (FMounted)
        ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
    if (!FDevice.isEmpty())
        Run(QStringLiteral("losetup"), {QStringLiteral("--detach"), FDevice});
}

QByteArray LoopDisk::FileAfterPowerCut(const QString& path) const {
    const QString copy = FImage + QStringLiteral(".cut");
    QFile::remove(copy);
    if (!QFile::copy(FImage, copy))
        return {};
    // What the journal holds counts, as at the next mount; e2fsck says 1 when it replayed it.
    Run(QStringLiteral("e2fsck"),
        {QStringLiteral("-y"), QStringLiteral("-E"), QStringLiteral("journal_only"), copy}, nullptr,
        1);
    QByteArray content;
    Run(QStringLiteral("debugfs"), {QStringLiteral("-R"), QStringLiteral("cat ") + path, copy},
        &content);
    QFile::remove(copy);
    return content;
}

} // namespace ostrel::test
