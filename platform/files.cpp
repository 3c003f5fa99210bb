#include "files.h"

#include "exception.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        FDescriptor = other.Release();
    }
    return *this;
}

int FileHandle::Release() {
    const int descriptor = FDescriptor;
    FDescriptor = -1;
    return descriptor;
}

void FileHandle::Close() {
    if (FDescriptor != -1) {
        // A failed close on Linux has still released the descriptor; never retry it.
        ::close(FDescriptor);
        FDescriptor = -1;
    }
}

bool PosixFileSystem::DirectoryExists(const QString& path) const {
    struct stat info {};
    return ::stat(NativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

int PosixFileSystem::CreateDirectory(const QString& path) {
    if (::mkdir(NativePath(path).constData(), PrivateFolderMode) == 0)
        return 0;
    return errno;
}

bool PosixFileSystem::FileExists(const QString& path) const {
    struct stat info {};
    return ::stat(NativePath(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool PosixFileSystem::CreateNewFile(const QString& path, int* error) {
    // O_EXCL: a file that appears between the caller's test and this call keeps its content.
    const int descriptor = ::open(NativePath(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (descriptor == -1) {
        if (error)
            *error = errno;
        return false;
    }
    ::close(descriptor);
    if (error)
        *error = 0;
    return true;
}

FileHandle PosixFileSystem::OpenForAppend(const QString& path, int* error) {
    // O_APPEND moves to the end and writes as one step, so lines written by another
    // process meanwhile are never overwritten.
    FileHandle file(::open(NativePath(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC));
    if (error)
        *error = file.IsOpen() ? 0 : errno;
    return file;
}

WriteResult PosixFileSystem::Append(FileHandle& file, const char* data, std::int64_t size) {
    WriteResult result;
    if (!file.IsOpen()) {
        result.Error = EBADF;
        return result;
    }
    while (result.Written < size) {
        const ssize_t written =
            ::write(file.Descriptor(), data + result.Written, size_t(size - result.Written));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            result.Error = errno;
            return result;
        }
        if (written == 0) {
            result.Error = EIO;
            return result;
        }
        result.Written += written;
    }
    return result;
}

bool PosixFileSystem::IsDeleted(const FileHandle& file) const {
    struct stat info {};
    return file.IsOpen() && ::fstat(file.Descriptor(), &info) == 0 && info.st_nlink == 0;
}

void PosixFileSystem::WriteWholeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    // A folder the user may write the file in but not create files in still works.
    file.setDirectWriteFallback(true);
    const bool created = !QFile::exists(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // A file that was there keeps its own permissions; a new one is private like the log.
    if (opened && created)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup);
    if (!opened || file.write(data) != data.size() || !file.commit()) {
        throw EFileError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    }
}

} // namespace ostrel
