#pragma once

#include <QString>

namespace ostrel::test {

// A tmpfs of a few KiB mounted on a folder for the test's life, to make a disk fill up for
// real. Mounting needs root; where it is not permitted, Mounted() is false and Reason() says
// why, for GTEST_SKIP.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int sizeKiB);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    QString Reason() const { return FReason; }
    QString Path() const { return FFolder; }

    // Takes every free byte with a filler file; Free() gives them back.
    void Fill();
    void Free();

private:
    QString FFolder;
    bool FMounted = false;
    QString FReason;
};

} // namespace ostrel::test
