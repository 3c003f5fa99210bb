/*
 * Thin wrappers over the Linux file calls that hand errno back as a value, so a writer can chain
 * steps and stop at the first failure. OpenRegularFile comes first, then an optional reservation,
 * the write, the flush, and CloseChecked last. FileFailure turns the number of a failed step into
 * the result the user sees.
 */
#include "file_steps.h"

#include "exception.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

ReplaceResult FileFailure(int error) {
    return {error, SystemErrorText(error)};
}

ReplaceResult FileFailure(int error, const char* reason) {
    return {error, QString::fromLatin1(reason)};
}

int FlushToDisk(int descriptor) {
    while (::fsync(descriptor) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int CloseChecked(FileHandle& file) {
    // Release empties the handle first, so its destructor cannot close the same number again.
    // After EINTR Linux has already freed the descriptor.
    if (::close(file.Release()) != 0 && errno != EINTR)
        return errno;
    return 0;
}

ReplaceResult OpenRegularFile(const QByteArray& name, int flags, mode_t newFileMode,
                              FileHandle* file, off_t* size) {
    *file = FileHandle(
        ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, newFileMode));
    if (!file->IsOpen())
        return FileFailure(errno);
    struct stat info {};
    if (::fstat(file->Descriptor(), &info) != 0)
        return FileFailure(errno);
    if (!S_ISREG(info.st_mode))
        return FileFailure(EINVAL, "Not a regular file");
    if (size)
        *size = info.st_size;
    return {};
}

int Reserve(int descriptor, int mode, off_t offset, off_t length) {
    while (::fallocate(descriptor, mode, offset, length) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int Truncate(int descriptor, off_t length) {
    while (::ftruncate(descriptor, length) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace ostrel
