#include "file_append.h"

#include "exception.h"
#include "files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

ReplaceResult Failure(int error) {
    return {error, SystemErrorText(error)};
}

ReplaceResult Failure(int error, const char* reason) {
    return {error, QString::fromLatin1(reason)};
}

// The file keeps its length while the room is reserved: should the program die before the
// write, no block of zeros is left at its end.
int Reserve(int descriptor, off_t offset, off_t length) {
    while (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, offset, length) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int FlushToDisk(int descriptor) {
    while (::fsync(descriptor) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Back to the length it had: what this call wrote goes, and so does the reserved room.
void CutBack(int descriptor, off_t length) {
    while (::ftruncate(descriptor, length) != 0 && errno == EINTR) {
    }
}

} // namespace

ReplaceResult AppendWhole(const QString& path, const QByteArray& data, unsigned newFileMode) {
    const std::optional<QByteArray> name = SystemFileName(path);
    if (!name)
        return Failure(EINVAL, "Name contains a control character");
    // O_NONBLOCK: a pipe at the name must not hang the open; it is refused below.
    FileHandle file(::open(name->constData(),
                           O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                           mode_t(newFileMode)));
    if (!file.IsOpen())
        return Failure(errno);
    struct stat info {};
    if (::fstat(file.Descriptor(), &info) != 0)
        return Failure(errno);
    if (!S_ISREG(info.st_mode))
        return Failure(EINVAL, "Not a regular file");
    if (data.isEmpty())
        return {};
    const off_t oldSize = info.st_size;
    // A file system without reservations still gets the cut-back below.
    if (const int error = Reserve(file.Descriptor(), oldSize, off_t(data.size()));
        error != 0 && error != EOPNOTSUPP) {
        CutBack(file.Descriptor(), oldSize);
        return Failure(error);
    }
    if (::lseek(file.Descriptor(), oldSize, SEEK_SET) < 0)
        return Failure(errno);
    const WriteResult written = WriteAll(file.Descriptor(), data.constData(), data.size());
    int error = written.Error;
    if (error == 0)
        error = FlushToDisk(file.Descriptor());
    if (error != 0) {
        CutBack(file.Descriptor(), oldSize);
        return Failure(error);
    }
    // A failed close can be the first report of a failed write (NFS, for one).
    if (::close(file.Release()) != 0 && errno != EINTR)
        return Failure(errno);
    return {};
}

} // namespace ostrel
