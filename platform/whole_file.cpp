#include "whole_file.h"

#include "file_steps.h"
#include "files.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostrel {

namespace {

// The kernel gives up on a chain of links after as many.
constexpr int MaxLinkHops = 40;
// A temporary name is taken only by another writer's file of the same random name.
constexpr int MaxTemporaryNames = 16;
// Room for the random part within the system's limit on one name, whatever the encoding.
constexpr qsizetype TemporaryNameStem = 40;
// The random part of a temporary name: 48 bits in base 36.
constexpr qsizetype MaxRandomPart = 10;
// A writer is done with its temporary file within seconds; one this old was left by a crash.
constexpr time_t LeftoverAge = 10 * 60;

QString FolderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

// Where the content lands: the name itself, or the end of the chain of links it starts.
struct Destination {
    QString Path;
    QByteArray Name;
    bool Exists = false;
    struct stat Info {};
};

ReplaceResult Resolve(const QString& path, LinkAtName link, Destination* destination) {
    QString current = path;
    for (int hop = 0;; ++hop) {
        const std::optional<QByteArray> name = SystemFileName(current);
        if (!name)
            return FileFailure(EINVAL, "Name contains a control character");
        destination->Path = current;
        destination->Name = *name;
        if (::lstat(name->constData(), &destination->Info) != 0) {
            if (errno != ENOENT)
                return FileFailure(errno);
            destination->Exists = false;
            return {};
        }
        destination->Exists = true;
        if (!S_ISLNK(destination->Info.st_mode))
            return {};
        if (link == LinkAtName::Refuse)
            return FileFailure(ELOOP, "Is a symbolic link");
        if (hop == MaxLinkHops)
            return FileFailure(ELOOP);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name->constData(), target, sizeof target);
        if (length < 0)
            return FileFailure(errno);
        if (std::size_t(length) == sizeof target)
            return FileFailure(ENAMETOOLONG);
        const QString next = QFile::decodeName(QByteArray(target, length));
        current = next.startsWith(u'/') ? next : FolderOf(current) + next;
    }
}

// A temporary name is the file's own name after a dot, a dot, a random part and a tilde:
// ".ostrel.ini.k3j5h2x9q~". The stem is all of it before the random part.
QByteArray TemporaryStem(const QString& path) {
    const QString folder = FolderOf(path);
    return QFile::encodeName(u'.' + path.mid(folder.size()).left(TemporaryNameStem) + u'.');
}

bool IsTemporaryName(const QByteArray& name, const QByteArray& stem) {
    if (!name.startsWith(stem) || !name.endsWith('~'))
        return false;
    const QByteArray random = name.sliced(stem.size(), name.size() - stem.size() - 1);
    return !random.isEmpty() && random.size() <= MaxRandomPart &&
           std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Removes the temporary files of the destination's name that a killed writer left: only
// regular files of the user's own and old enough that no writer is still at them. Read with
// readdir, since a name filter would take the file's own characters for wildcards.
void RemoveLeftovers(const QString& path) {
    const QString folder = FolderOf(path);
    const QByteArray folderName =
        QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    FileHandle folderHandle(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderHandle.IsOpen())
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(folderHandle.Descriptor()),
                                                      &::closedir);
    if (!listing)
        return;
    // The listing closes the descriptor now.
    const int descriptor = folderHandle.Release();
    const QByteArray stem = TemporaryStem(path);
    // Names first, removals after: the listing is not changed while it is read.
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (IsTemporaryName(name, stem))
            found.push_back(name);
    }
    const time_t now = ::time(nullptr);
    for (const QByteArray& name : found) {
        struct stat info {};
        if (::fstatat(descriptor, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            now - info.st_mtime >= LeftoverAge)
            ::unlinkat(descriptor, name.constData(), 0);
    }
}

// A file beside the destination that is removed again unless it took the name.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        File.Close();
        if (!Name.isEmpty() && !Renamed)
            ::unlink(Name.constData());
    }

    // 0 or the errno of the failure.
    int Create(const Destination& destination, unsigned mode) {
        const QString folder = FolderOf(destination.Path);
        const QByteArray stem = TemporaryStem(destination.Path);
        for (int attempt = 0; attempt < MaxTemporaryNames; ++attempt) {
            const QString random =
                QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFu, 36);
            const QByteArray name = QFile::encodeName(folder) + stem + random.toLatin1() + '~';
            const int descriptor =
                ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                       mode_t(mode));
            if (descriptor != -1) {
                Name = name;
                File = FileHandle(descriptor);
                return 0;
            }
            if (errno != EEXIST && errno != EINTR)
                return errno;
        }
        return EEXIST;
    }

    QByteArray Name;
    FileHandle File;
    bool Renamed = false;
};

ReplaceResult WriteAndFlush(FileHandle& file, const QByteArray& data) {
    const WriteResult written = WriteAll(file.Descriptor(), data.constData(), data.size());
    if (!written.Ok())
        return FileFailure(written.Error);
    if (const int error = FlushToDisk(file.Descriptor()))
        return FileFailure(error);
    return {};
}

// For a folder that takes no new file: the old content is overwritten only once the disk
// has granted room for all of the new one.
ReplaceResult RewriteInPlace(const Destination& destination, const QByteArray& data) {
    // Should the name have become a pipe meanwhile, the open must not hang.
    FileHandle file;
    if (ReplaceResult opened = OpenRegularFile(destination.Name, O_WRONLY, 0, &file); !opened.Ok())
        return opened;
    if (!data.isEmpty()) {
        if (const int error = Reserve(file.Descriptor(), 0, 0, off_t(data.size())))
            return FileFailure(error);
    }
    const WriteResult written = WriteAll(file.Descriptor(), data.constData(), data.size());
    if (!written.Ok())
        return FileFailure(written.Error);
    if (const int error = Truncate(file.Descriptor(), off_t(data.size())))
        return FileFailure(error);
    if (const int error = FlushToDisk(file.Descriptor()))
        return FileFailure(error);
    if (const int error = CloseChecked(file))
        return FileFailure(error);
    return {};
}

// Makes the rename itself survive a power cut; the content is already safe without it.
void FlushFolder(const QString& path) {
    const QString folder = FolderOf(path);
    const QByteArray name = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    FileHandle handle(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.IsOpen())
        FlushToDisk(handle.Descriptor());
}

} // namespace

ReplaceResult ReplaceFile(const QString& path, const QByteArray& data,
                          const ReplaceOptions& options) {
    Destination destination;
    if (ReplaceResult resolved = Resolve(path, options.Link, &destination); !resolved.Ok())
        return resolved;
    // A device or a pipe would be replaced by a plain file, not written to.
    if (destination.Exists) {
        if (ReplaceResult refused = CheckFileKind(destination.Info, FileOwner::Anyone);
            !refused.Ok())
            return refused;
    }
    RemoveLeftovers(destination.Path);

    TemporaryFile temporary;
    const int created = temporary.Create(
        destination, destination.Exists ? unsigned(S_IRUSR | S_IWUSR) : options.NewFileMode);
    if ((created == EACCES || created == EPERM) && destination.Exists)
        return RewriteInPlace(destination, data);
    if (created != 0)
        return FileFailure(created);

    if (destination.Exists) {
        const struct stat& old = destination.Info;
        // Only root may give a file away; for anyone else the file becomes theirs, as an
        // editor's save makes it.
        [[maybe_unused]] const int owned =
            ::fchown(temporary.File.Descriptor(), old.st_uid, old.st_gid);
        if (::fchmod(temporary.File.Descriptor(), old.st_mode & 07777) != 0)
            return FileFailure(errno);
    }
    if (ReplaceResult written = WriteAndFlush(temporary.File, data); !written.Ok())
        return written;
    if (const int error = CloseChecked(temporary.File))
        return FileFailure(error);
    if (::rename(temporary.Name.constData(), destination.Name.constData()) != 0)
        return FileFailure(errno);
    temporary.Renamed = true;
    FlushFolder(destination.Path);
    return {};
}

} // namespace ostrel
