/*
 * Gathers what the system can tell about a device path after an open of it failed. ProbePort
 * classifies the path with lstat and stat, then the errno chooses the deeper look: refused
 * permission leads to ProbeGroup, a busy device to three searches that share one list of holders.
 * AddHolder keeps a single entry for a pid, so the order of the searches decides which evidence is
 * reported for a process found more than once. A probe that learns nothing leaves the defaults in
 * PortFacts instead of reporting an error.
 */
#include "port_probe.h"

#include "platform/user_names.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ostrel {
namespace {

// Lock files and the files of /proc are small; anything larger is not what we look for.
constexpr qsizetype SmallFileLimit = 1 << 20;

// Owns one descriptor, where -1 stands for a failed open and closes nothing. Copying is disabled
// because two owners would close the same number twice, and the second close could hit a file
// opened in between.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : FDescriptor(descriptor) {}
    ~FileDescriptor() {
        if (FDescriptor != -1)
            ::close(FDescriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return FDescriptor; }

private:
    int FDescriptor;
};

// unique_ptr calls its deleter only for a non-null pointer, so the result of a failed opendir can
// go straight into a Directory.
struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Non-blocking and not through a link: a lock folder anyone may write to could hold a pipe
// or a link to a device in place of a lock file.
std::optional<QByteArray> ReadSmallFile(const QByteArray& path) {
    // O_NOFOLLOW concerns the last part of the path only, so a lock folder that is itself a link
    // still works.
    const FileDescriptor file(
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (file.Get() == -1)
        return std::nullopt;
    struct stat status {};
    // Checked on the open descriptor, so the file tested is the file read. The files of /proc
    // count as regular too.
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QByteArray content;
    char buffer[4096];
    // Reads to the end instead of trusting st_size, which is 0 for most files of /proc. The limit
    // is tested before each read, so the content may pass it by less than one buffer, and a larger
    // file comes back cut short, not as a failure.
    while (content.size() < SmallFileLimit) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, n);
            continue;
        }
        if (n == 0)
            return content;
        // An interrupted read is repeated; after another error the part already read is dropped.
        if (errno != EINTR)
            return std::nullopt;
    }
    return content;
}

std::optional<QByteArray> ReadLink(const QByteArray& path) {
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
    // readlink cuts a long target without saying so. A result that fills the whole buffer may be
    // such a cut one, so it counts as a failure.
    if (n <= 0 || n == target.size())
        return std::nullopt;
    target.truncate(n);
    return target;
}

// The effective group is compared first because getgroups need not include it in the supplementary
// list.
bool ProcessHasGroup(gid_t gid) {
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // Fails with -1 if the list has outgrown the buffer since it was counted; the answer is then
    // "no".
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// The groups a fresh login of the user gets, from the group database.
bool DatabaseListsUser(const UserEntry& user, gid_t gid) {
    if (user.Group == gid)
        return true;
    const QByteArray name = user.Name.toLocal8Bit();
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = int(groups.size());
        // When the buffer is too small the call returns -1 and puts the needed size in count. With
        // 70 groups the first round fails with 64 places, the buffer grows to 70 and the second
        // round succeeds.
        if (::getgrouplist(name.constData(), user.Group, groups.data(), &count) != -1)
            return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
        // A failure that asks for no more room would repeat forever, so it ends the loop.
        if (count <= int(groups.size()))
            return false;
        groups.resize(size_t(count));
    }
}

QString ModeText(mode_t mode) {
    QString text;
    if (S_ISCHR(mode))
        text += u'c';
    else if (S_ISBLK(mode))
        text += u'b';
    else if (S_ISDIR(mode))
        text += u'd';
    else if (S_ISFIFO(mode))
        text += u'p';
    else if (S_ISSOCK(mode))
        text += u's';
    else
        text += u'-';
    // A special bit shares the place of the execute bit: lower case when both are set, upper case
    // when execute is missing. A folder of mode 1777 gives "drwxrwxrwt", one of mode 1776
    // "drwxrwxrwT".
    const auto triple = [&](mode_t read, mode_t write, mode_t execute, mode_t special,
                            QChar specialSet, QChar specialOnly) {
        text += (mode & read) ? u'r' : u'-';
        text += (mode & write) ? u'w' : u'-';
        if (mode & special)
            text += (mode & execute) ? specialSet : specialOnly;
        else
            text += (mode & execute) ? u'x' : u'-';
    };
    triple(S_IRUSR, S_IWUSR, S_IXUSR, S_ISUID, u's', u'S');
    triple(S_IRGRP, S_IWGRP, S_IXGRP, S_ISGID, u's', u'S');
    triple(S_IROTH, S_IWOTH, S_IXOTH, S_ISVTX, u't', u'T');
    return text;
}

// Whether a character device is a terminal, from the kernel's table of terminal drivers, or
// failing that from the device's class in sysfs; nothing when neither tells.
std::optional<bool> IsTerminalDevice(dev_t device) {
    const unsigned major = ::major(device);
    const unsigned minor = ::minor(device);
    if (const std::optional<QByteArray> drivers = ReadSmallFile("/proc/tty/drivers")) {
        bool parsed = false;
        for (const QByteArray& line : drivers->split('\n')) {
            // name, node, major, minors ("64" or "0-1048575"), type; the name may hold blanks.
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The fields are counted from the end, so blanks in the name do no harm. "serial
            // /dev/ttyS 4 64-95 serial" gives major 4 and the minors 64 to 95.
            if (fields.size() < 5)
                continue;
            bool majorOk = false;
            const unsigned driverMajor = fields[fields.size() - 3].toUInt(&majorOk);
            const QList<QByteArray> range = fields[fields.size() - 2].split('-');
            bool firstOk = false;
            bool lastOk = false;
            // A single minor such as "64" splits into one piece, which is then both first and
            // last.
            const unsigned first = range.front().toUInt(&firstOk);
            const unsigned last = range.back().toUInt(&lastOk);
            if (!majorOk || !firstOk || !lastOk)
                continue;
            parsed = true;
            if (driverMajor == major && minor >= first && minor <= last)
                return true;
        }
        // One readable line is enough to take the table as complete, so a device it does not list
        // is no terminal. Only without such a line is sysfs asked.
        if (parsed)
            return false;
    }
    const QByteArray subsystem = "/sys/dev/char/" + QByteArray::number(major) + ':' +
                                 QByteArray::number(minor) + "/subsystem";
    if (const std::optional<QByteArray> target = ReadLink(subsystem))
        return target->endsWith("/tty");
    return std::nullopt;
}

// Expects the result of stat, which has followed links already, so there is no case for a link.
// Only a character device needs the terminal lookup, and a lookup without an answer keeps a kind
// of its own.
DeviceKind KindOf(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return DeviceKind::Regular;
    if (S_ISDIR(status.st_mode))
        return DeviceKind::Folder;
    if (S_ISFIFO(status.st_mode))
        return DeviceKind::Pipe;
    if (S_ISSOCK(status.st_mode))
        return DeviceKind::Socket;
    if (S_ISBLK(status.st_mode))
        return DeviceKind::BlockDevice;
    if (!S_ISCHR(status.st_mode))
        return DeviceKind::Unknown;
    const std::optional<bool> terminal = IsTerminalDevice(status.st_rdev);
    if (!terminal)
        return DeviceKind::CharacterDevice;
    return *terminal ? DeviceKind::Terminal : DeviceKind::OtherCharacterDevice;
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it exists but
// belongs to someone else. The range check must come first: kill takes 0 and negative numbers for
// process groups, and a number above INT32_MAX would change in the cast to pid_t.
bool ProcessAlive(qint64 pid) {
    return pid > 0 && pid <= INT32_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QString ProgramName(qint64 pid) {
    // A process that has ended meanwhile has no comm file, which gives an empty name.
    const std::optional<QByteArray> comm =
        ReadSmallFile("/proc/" + QByteArray::number(pid) + "/comm");
    return comm ? QString::fromLocal8Bit(comm->trimmed()) : QString();
}

// The pid a lock file names: ten digits and a newline by the old convention, a pid on the
// first line for Qt's lock files, four bytes of binary for the oldest programs.
std::optional<qint64> LockFilePid(const QByteArray& content) {
    // An empty file passes as text, and then fails as a number, so it names no process.
    const bool text = std::all_of(content.begin(), content.end(), [](char c) {
        return (c >= ' ' && c <= '~') || c == '\n' || c == '\t' || c == '\r';
    });
    if (text) {
        bool ok = false;
        const qint64 pid = content.left(content.indexOf('\n')).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(pid) : std::nullopt;
    }
    // Four printable bytes such as "123\n" were read as text above and gave 123. What arrives here
    // is taken in the byte order of this machine, and may be zero or negative, so the caller has
    // to check the range.
    if (content.size() == 4) {
        std::int32_t binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary;
    }
    return std::nullopt;
}

// The names other programs give the device's lock file: its last part, and its path below
// /dev with the slashes made underscores.
QList<QByteArray> LockNames(const QString& device, const QString& resolved) {
    QList<QByteArray> names;
    for (const QString& path : {device, resolved}) {
        if (path.isEmpty())
            continue;
        // "/dev/serial/by-id/x" gives "x" and "serial_by-id_x". For "/dev/ttyS0" both forms are
        // "ttyS0", which the check below keeps from being listed twice.
        QList<QByteArray> candidates{QFile::encodeName(QFileInfo(path).fileName())};
        if (path.startsWith(QLatin1String("/dev/"))) {
            QString below = path.mid(5);
            candidates.append(QFile::encodeName(below.replace(u'/', u'_')));
        }
        for (const QByteArray& name : candidates) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

// The first evidence for a pid stays and later finds are dropped, so callers run the search with
// the most telling evidence first. The program's name is looked up here, once per process.
void AddHolder(std::vector<DeviceHolder>& holders, DeviceHolder holder) {
    const bool known = std::any_of(holders.begin(), holders.end(),
                                   [&](const DeviceHolder& h) { return h.Pid == holder.Pid; });
    if (known)
        return;
    holder.Program = ProgramName(holder.Pid);
    holders.push_back(std::move(holder));
}

void FindLockFileHolders(const QString& device, const QString& resolved,
                         const QStringList& lockFolders, std::vector<DeviceHolder>& holders) {
    QList<QString> seen;
    for (const QString& folder : lockFolders) {
        for (const QByteArray& name : LockNames(device, resolved)) {
            const QByteArray path = QFile::encodeName(folder) + "/LCK.." + name;
            // /var/lock is usually a link to /run/lock: one file, seen once.
            const QString real = QFileInfo(QFile::decodeName(path)).canonicalFilePath();
            if (real.isEmpty() || seen.contains(real))
                continue;
            seen.append(real);
            // Reads the path as composed, not the resolved one, so that a lock file which is
            // itself a link is still refused by ReadSmallFile.
            const std::optional<QByteArray> content = ReadSmallFile(path);
            if (!content)
                continue;
            const std::optional<qint64> pid = LockFilePid(*content);
            // A lock whose process has ended holds nothing.
            if (!pid || !ProcessAlive(*pid))
                continue;
            AddHolder(holders, {*pid, {}, HoldEvidence::LockFile, QFile::decodeName(path)});
        }
    }
}

// /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:19:4 0 EOF", the device as the major and
// minor of its file system in hex and its inode; "1: -> FLOCK ..." lines wait, not hold.
void FindLockHolders(const struct stat& status, std::vector<DeviceHolder>& holders) {
    const std::optional<QByteArray> locks = ReadSmallFile("/proc/locks");
    if (!locks)
        return;
    for (const QByteArray& line : locks->split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // In a waiting line the arrow takes the second place and shifts the fields after it, so
        // the pid would be read from the wrong one.
        if (fields.size() < 6 || fields[1] == "->")
            continue;
        const QList<QByteArray> file = fields[5].split(':');
        if (file.size() != 3)
            continue;
        bool ok[4] = {};
        const qint64 pid = fields[4].toLongLong(&ok[0]);
        // Major and minor are hexadecimal but the inode is decimal: "00:19:4" is major 0, minor
        // 25, inode 4.
        const unsigned major = file[0].toUInt(&ok[1], 16);
        const unsigned minor = file[1].toUInt(&ok[2], 16);
        const qulonglong inode = file[2].toULongLong(&ok[3]);
        // The kernel shows -1 as the pid of a lock that belongs to an open file description and
        // not to a process.
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || pid <= 0)
            continue;
        // Compares with st_dev, the file system that holds the device node, and not with st_rdev,
        // the device the node stands for.
        if (major == ::major(status.st_dev) && minor == ::minor(status.st_dev) &&
            inode == qulonglong(status.st_ino))
            AddHolder(holders, {pid, {}, HoldEvidence::Flock, {}});
    }
}

// Processes with the device open, as far as we may look at their descriptors (our own
// user's); links are only read, never followed.
void FindOpenHolders(const QString& resolved, std::vector<DeviceHolder>& holders) {
    // The links under /proc show the path with its symbolic links resolved, so the resolved path
    // has to be compared, not the one the user gave.
    const QByteArray wanted = QFile::encodeName(resolved);
    const Directory processes(::opendir("/proc"));
    if (!processes)
        return;
    // Descriptors of this very process are left out.
    const qint64 self = ::getpid();
    while (const dirent* process = ::readdir(processes.get())) {
        bool numeric = false;
        const qint64 pid = QByteArray(process->d_name).toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QByteArray folder = "/proc/" + QByteArray(process->d_name) + "/fd";
        const Directory descriptors(::opendir(folder.constData()));
        // The fd folder of another user's process normally cannot be opened, and a process may end
        // during the walk; both are passed over.
        if (!descriptors)
            continue;
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            if (descriptor->d_name[0] == '.')
                continue;
            const std::optional<QByteArray> target =
                ReadLink(folder + '/' + QByteArray(descriptor->d_name));
            if (target && *target == wanted) {
                AddHolder(holders, {pid, {}, HoldEvidence::Open, {}});
                // One matching descriptor settles it for this process.
                break;
            }
        }
    }
}

// Fills in the group, the owner and whether the mode bits alone would let this process read and
// write. MemberNow and MemberListed can differ: a user added to the group after logging in is
// listed, but running processes do not have the group yet.
void ProbeGroup(const struct stat& status, PortFacts& facts) {
    DeviceGroup group;
    group.Name = FindGroupName(status.st_gid).value_or(QString::number(status.st_gid));
    group.IsRoot = status.st_gid == 0;
    group.GrantsReadWrite = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    group.MemberNow = ProcessHasGroup(status.st_gid);
    if (const std::optional<UserEntry> user = FindUser(::geteuid()))
        group.MemberListed = DatabaseListsUser(*user, status.st_gid);
    const auto readWrite = [&](mode_t read, mode_t write) {
        return (status.st_mode & (read | write)) == (read | write);
    };
    // The system picks one class, owner before group before others, and does not fall back to the
    // next. With mode 0660 a member of the group gets true and a stranger false; with mode 0060
    // the owner gets false even as a member of the group.
    if (status.st_uid == ::geteuid())
        facts.ModeAllowsUser = readWrite(S_IRUSR, S_IWUSR);
    else if (group.MemberNow)
        facts.ModeAllowsUser = readWrite(S_IRGRP, S_IWGRP);
    else
        facts.ModeAllowsUser = readWrite(S_IROTH, S_IWOTH);
    facts.Group = group;
    facts.Owner = UserName(status.st_uid);
}

} // namespace

PortFacts ProbePort(const QString& device, int error) {
    return ProbePort(device, error, {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")});
}

PortFacts ProbePort(const QString& device, int error, const QStringList& lockFolders) {
    PortFacts facts;
    facts.UserName = UserName(::geteuid());
    if (device.isEmpty())
        return facts;
    const QByteArray path = QFile::encodeName(device);

    struct stat entry {};
    // lstat looks at the entry itself, so a link can be noticed before stat follows it. An errno
    // other than the two below, such as EACCES for a folder on the way, leaves the kind Unknown.
    if (::lstat(path.constData(), &entry) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            facts.Kind = DeviceKind::Missing;
        return facts;
    }
    if (S_ISLNK(entry.st_mode)) {
        if (const std::optional<QByteArray> target = ReadLink(path)) {
            const QString written = QFile::decodeName(*target);
            // A relative target counts from the link's own folder: "../../ttyUSB0" in
            // /dev/serial/by-id becomes "/dev/ttyUSB0". Only one step is taken, so a link to a
            // link shows the second link.
            facts.LinkTarget =
                QDir::cleanPath(QFileInfo(device).absoluteDir().absoluteFilePath(written));
        }
    }
    struct stat status {};
    // A link that leads nowhere passes lstat and fails here, so it is Missing with LinkTarget set.
    if (::stat(path.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            facts.Kind = DeviceKind::Missing;
        return facts;
    }
    facts.Kind = KindOf(status);
    facts.Mode = ModeText(status.st_mode);

    if (error == EACCES || error == EPERM)
        ProbeGroup(status, facts);
    // Lock files come first, then kernel locks, then open descriptors, since AddHolder keeps the
    // first evidence for a process. The resolved path is empty if the device has vanished since
    // the stat, and then the walk through /proc is skipped.
    if (error == EBUSY || error == EWOULDBLOCK) {
        const QString resolved = QFileInfo(device).canonicalFilePath();
        FindLockFileHolders(device, resolved, lockFolders, facts.Holders);
        FindLockHolders(status, facts.Holders);
        if (!resolved.isEmpty())
            FindOpenHolders(resolved, facts.Holders);
    }
    return facts;
}

} // namespace ostrel
