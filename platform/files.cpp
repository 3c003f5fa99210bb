#include "files.h"

#include "errors/exception.h"
#include "file_append.h"
#include "file_steps.h"
#include "whole_file.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

} // namespace

QString CannotCreateFileText(const QString& path, const QString& reason) {
    return QCoreApplication::translate("Files", "Не удаётся создать файл \"%1\". %2")
        .arg(VisibleFileName(path), reason);
}

QString FileErrorText(const QString& path, int error) {
    // The caller keeps only the errno of a refusal: its words come from another look.
    const std::optional<QByteArray> name = SystemFileName(path);
    struct stat info {};
    if (name && (error == EINVAL || error == EPERM) && ::lstat(name->constData(), &info) == 0) {
        const ReplaceResult refused = CheckFileKind(info, FileOwner::Self);
        if (refused.Error == error)
            return refused.Reason;
    }
    return SystemErrorText(error);
}

std::optional<QByteArray> SystemFileName(const QString& path) {
    if (std::any_of(path.begin(), path.end(), IsControl))
        return std::nullopt;
    return QFile::encodeName(path);
}

QString VisibleFileName(const QString& path) {
    QString visible;
    visible.reserve(path.size());
    for (const QChar c : path) {
        if (IsControl(c))
            visible += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            visible += c;
    }
    return visible;
}

WriteResult WriteAll(int descriptor, const char* data, std::int64_t size) {
    WriteResult result;
    while (result.Written < size) {
        const ssize_t written =
            ::write(descriptor, data + result.Written, size_t(size - result.Written));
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
    const std::optional<QByteArray> name = SystemFileName(path);
    struct stat info {};
    return name && ::stat(name->constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

int PosixFileSystem::CreateDirectory(const QString& path) {
    const std::optional<QByteArray> name = SystemFileName(path);
    if (!name)
        return EINVAL;
    if (::mkdir(name->constData(), PrivateFolderMode) == 0)
        return 0;
    return errno;
}

bool PosixFileSystem::FileExists(const QString& path) const {
    const std::optional<QByteArray> name = SystemFileName(path);
    struct stat info {};
    return name && ::stat(name->constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool PosixFileSystem::CreateNewFile(const QString& path, int* error) {
    const std::optional<QByteArray> name = SystemFileName(path);
    if (!name) {
        if (error)
            *error = EINVAL;
        return false;
    }
    // O_EXCL: a file that appears between the caller's test and this call keeps its content;
    // it also never creates through a link at the name.
    const int descriptor =
        ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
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
    const std::optional<QByteArray> name = SystemFileName(path);
    if (!name) {
        if (error)
            *error = EINVAL;
        return {};
    }
    // O_APPEND moves to the end and writes as one step, so lines written by another
    // process meanwhile are never overwritten. Only a regular file of the user's own: in a
    // shared folder, a link named like the day's log must not send the lines into some other
    // file, nor another user's file keep them; a pipe there would take them or hold the
    // program in its write.
    FileHandle file;
    const ReplaceResult opened =
        OpenRegularFile(*name, O_RDWR | O_APPEND, 0, &file, nullptr, FileOwner::Self);
    if (error)
        *error = opened.Error;
    return file;
}

WriteResult PosixFileSystem::Append(FileHandle& file, const char* data, std::int64_t size) {
    WriteResult result;
    if (!file.IsOpen()) {
        result.Error = EBADF;
        return result;
    }
    return WriteAll(file.Descriptor(), data, size);
}

bool PosixFileSystem::IsDeleted(const FileHandle& file) const {
    struct stat info {};
    return file.IsOpen() && ::fstat(file.Descriptor(), &info) == 0 && info.st_nlink == 0;
}

int PosixFileSystem::SyncData(FileHandle& file) {
    if (!file.IsOpen())
        return EBADF;
    // The data and the length, not the times: half the writes of a full fsync.
    while (::fdatasync(file.Descriptor()) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int PosixFileSystem::SyncFolder(const QString& path) {
    const std::optional<QByteArray> name = SystemFileName(path);
    if (!name)
        return EINVAL;
    const FileHandle folder(::open(name->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return errno;
    while (::fsync(folder.Descriptor()) != 0) {
        // Some file systems cannot sync a folder; their names are safe another way or not at all.
        if (errno == EINVAL)
            return 0;
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

std::optional<char> PosixFileSystem::LastByte(const FileHandle& file) const {
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &info) != 0)
        return std::nullopt;
    return LastByteOf(file.Descriptor(), info.st_size);
}

void PosixFileSystem::WriteWholeFile(const QString& path, const QByteArray& data) {
    // The copy sits beside the log, in a folder that may be shared: a link at its name is
    // refused like the log's, never replaced through.
    const ReplaceResult result = ReplaceFile(path, data, {LinkAtName::Refuse, PrivateFileMode});
    if (!result.Ok()) {
        throw EFileError(CannotCreateFileText(path, result.Reason));
    }
}

ReplaceResult PosixFileSystem::AppendWholeFile(const QString& path, const QByteArray& data,
                                               TornLine torn) {
    return AppendWhole(path, data, PrivateFileMode, torn);
}

} // namespace ostrel
