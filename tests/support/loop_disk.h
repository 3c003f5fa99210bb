#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel::test {

// An ext4 file system on a loop device with direct I/O, mounted on a folder for the test's
// life: what the disk holds is what the program synced, not what the page cache has. Needs
// root and a free loop device; where either is missing, Mounted() is false and Reason() says
// why, for GTEST_SKIP.
class LoopDisk {
public:
    LoopDisk(const QString& folder, const QString& image);
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    bool Mounted() const { return FMounted; }
    QString Reason() const { return FReason; }

    // The file at `path` (from the file system's root) as a power cut now would leave it: read
    // from a copy of the disk's image after its journal is replayed. Empty when it is not there.
    QByteArray FileAfterPowerCut(const QString& path) const;

private:
    QString FFolder;
    QString FImage;
    QString FDevice;
    bool FMounted = false;
    QString FReason;
};

} // namespace ostrel::test
