#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ostrel {

// What a device path names, as far as the system tells without opening it.
enum class DeviceKind {
    Unknown, // the path could not be looked at (a folder on the way that may not be entered)
    Missing,
    Regular,
    Folder,
    Pipe,
    Socket,
    BlockDevice,
    Terminal,
    OtherCharacterDevice, // known to be no terminal (/dev/null)
    CharacterDevice,      // the system does not say whether it is a terminal
};

enum class HoldEvidence {
    LockFile, // a lock file in the lock folder names the process
    Flock,    // the process holds a lock on the device itself
    Open,     // the process has the device open
};

// A program that holds the device or has it open.
struct DeviceHolder {
    qint64 Pid = 0;
    QString Program; // empty when the system does not tell
    HoldEvidence Evidence = HoldEvidence::Open;
    QString LockFile; // for HoldEvidence::LockFile
};

// The device's group and what it means for the user running this program.
struct DeviceGroup {
    QString Name; // the number when the group database has no name for it
    bool IsRoot = false;
    bool GrantsReadWrite = false;
    bool MemberNow = false;    // this process has the group
    bool MemberListed = false; // the group database lists the user: the next login has it
};

struct PortFacts {
    DeviceKind Kind = DeviceKind::Unknown;
    QString LinkTarget; // where the path leads when it is a symbolic link
    QString Owner;      // the owner's user name, empty when not looked at
    QString Mode;       // as ls shows it, e.g. "crw-rw----"
    // The permission bits already let this process read and write (for the owner, the group
    // or others, as the system checks them): a refusal then comes from elsewhere.
    bool ModeAllowsUser = false;
    std::optional<DeviceGroup> Group;
    QString UserName;
    std::vector<DeviceHolder> Holders;
};

// Looks at what the system can tell about `device` after an open failed with `error`. Every
// probe is best effort and quick: nothing blocks, the device itself is never opened.
PortFacts ProbePort(const QString& device, int error);
// The same with the folders where programs leave their lock files named (normally /var/lock
// and /run/lock).
PortFacts ProbePort(const QString& device, int error, const QStringList& lockFolders);

} // namespace ostrel
