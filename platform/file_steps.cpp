#include "file_steps.h"

#include "errors/exception.h"
#include "user_names.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

// What stands at a name that is no regular file, in the words of a message.
QString KindText(mode_t mode) {
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("Files", "именованный канал (FIFO)");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("Files", "сокет");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("Files", "устройство");
    return QCoreApplication::translate("Files", "особый файл");
}

} // namespace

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

std::optional<char> LastByteOf(int descriptor, off_t size) {
    if (size <= 0)
        return std::nullopt;
    char last = 0;
    for (;;) {
        const ssize_t read = ::pread(descriptor, &last, 1, size - 1);
        if (read == 1)
            return last;
        if (read < 0 && errno == EINTR)
            continue;
        return std::nullopt;
    }
}

ReplaceResult CheckFileKind(const struct stat& info, FileOwner owner) {
    if (S_ISDIR(info.st_mode))
        return FileFailure(EISDIR);
    if (!S_ISREG(info.st_mode)) {
        return {EINVAL, QCoreApplication::translate(
                            "Files", "Под этим именем находится %1, а не обычный файл: программа "
                                     "пишет только в обычные файлы. Удалите его или выберите "
                                     "другую папку.")
                            .arg(KindText(info.st_mode))};
    }
    // Root too: a file another user made first stays theirs, with everything written to it.
    if (owner == FileOwner::Self && info.st_uid != ::geteuid()) {
        return {EPERM, QCoreApplication::translate(
                           "Files", "Файл принадлежит пользователю «%1», а программа работает "
                                    "от имени «%2» и в чужой файл не пишет. Удалите файл или "
                                    "передайте его пользователю «%2».")
                           .arg(UserName(info.st_uid), UserName(::geteuid()))};
    }
    return {};
}

ReplaceResult OpenRegularFile(const QByteArray& name, int flags, mode_t newFileMode,
                              FileHandle* file, off_t* size, FileOwner owner) {
    struct stat info {};
    // Looked at before the open, since opening a device can act on it (a modem hangs up)
    // and a pipe with no reader refuses with a reason that says nothing of what it is. A link
    // is left to O_NOFOLLOW.
    if (::lstat(name.constData(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        if (ReplaceResult refused = CheckFileKind(info, owner); !refused.Ok())
            return refused;
    }
    // Should something else have taken the name since, O_NONBLOCK keeps the open of a pipe
    // from waiting for a reader, and O_NOCTTY a terminal from becoming the program's own.
    // O_NONBLOCK then stays on: Linux never makes a read or write of a regular file wait or
    // refuse for it (the mandatory locks that could left the kernel in 5.15).
    *file = FileHandle(::open(name.constData(),
                              flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, newFileMode));
    if (!file->IsOpen())
        return FileFailure(errno);
    if (::fstat(file->Descriptor(), &info) != 0) {
        const int error = errno;
        file->Close();
        return FileFailure(error);
    }
    if (ReplaceResult refused = CheckFileKind(info, owner); !refused.Ok()) {
        file->Close();
        return refused;
    }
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
