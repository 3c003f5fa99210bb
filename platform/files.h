#pragma once

#include "platform/whole_file.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

// An open file descriptor; closed when it goes out of scope.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : FDescriptor(descriptor) {}
    FileHandle(FileHandle&& other) noexcept : FDescriptor(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    bool IsOpen() const { return FDescriptor != -1; }
    int Descriptor() const { return FDescriptor; }
    int Release();
    void Close();

private:
    int FDescriptor = -1;
};

struct WriteResult {
    std::int64_t Written = 0; // bytes that reached the file, also when it failed later
    int Error = 0;            // errno of the failure, 0 when everything was written
    bool Ok() const { return Error == 0; }
};

// The name as the system takes it, or nothing for a name holding a zero byte or another
// control character: the system would cut the name at a zero byte and record into a file
// nobody asked for, and the other control characters hide in every message that shows it.
std::optional<QByteArray> SystemFileName(const QString& path);
// The name for messages: each control character as \xNN, so none cuts or hides the text.
QString VisibleFileName(const QString& path);
// The message for a file that could not be written whole, with the system's reason.
QString CannotCreateFileText(const QString& path, const QString& reason);
// The reason `error` met at `path` gives: for a name refused as no regular file of the user's
// own, what stands there and what to do; else the system's text.
QString FileErrorText(const QString& path, int error);

// Writes all bytes at the descriptor's position, completing short writes and riding out
// EINTR.
WriteResult WriteAll(int descriptor, const char* data, std::int64_t size);

// Call records are personal data: new log files and copies are for their owner and group
// only (the umask may take more away).
inline constexpr unsigned PrivateFileMode = 0640;
inline constexpr unsigned PrivateFolderMode = 0750;

// What an append does with a file whose last byte is neither CR nor LF: a line a crash cut
// short is ended with CR LF first, so that the new text never joins it.
enum class TornLine { Keep, End };

// The file operations of the log: folders, creation without truncation, shared appends,
// and whole-file replacement for copies.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool DirectoryExists(const QString& path) const = 0;
    // Creates one level; its parent must exist. 0 or the errno of the failure.
    virtual int CreateDirectory(const QString& path) = 0;
    virtual bool FileExists(const QString& path) const = 0;
    // Creates an empty file and never touches an existing one. True only when this call
    // created it; *error is EEXIST for a file that was there, else the failure's errno.
    virtual bool CreateNewFile(const QString& path, int* error) = 0;
    // Opens an existing file so that every write lands at its current end, shared with
    // other readers and writers; a symbolic link at the name is refused (ELOOP), so is
    // anything but a regular file (EINVAL) and a file of another user (EPERM), without
    // waiting on what stands there (FileErrorText words these). A closed handle and *error
    // on failure.
    virtual FileHandle OpenForAppend(const QString& path, int* error) = 0;
    // One append of all bytes, completing short writes.
    virtual WriteResult Append(FileHandle& file, const char* data, std::int64_t size) = 0;
    // True when the open file no longer has a name: what is written to it is lost.
    virtual bool IsDeleted(const FileHandle& file) const = 0;
    // Puts what was written to the file on the disk, with what reading it back needs (its
    // length), so that a power cut cannot take it. 0 or the errno of the failure.
    virtual int SyncData(FileHandle& file) = 0;
    // Puts the folder's names on the disk: a file just made in it is then there after a
    // power cut too. 0 or the errno of the failure.
    virtual int SyncFolder(const QString& path) = 0;
    // The file's last byte; none for an empty file or one that cannot be read.
    virtual std::optional<char> LastByte(const FileHandle& file) const = 0;
    // Creates or replaces the whole file; a half-written file never replaces the old one,
    // and a symbolic link at the name is refused. Raises EFileError naming the file and the
    // reason.
    virtual void WriteWholeFile(const QString& path, const QByteArray& data) = 0;
    // Adds all of `data` at the end of the file, creating it when missing, or nothing: on a
    // failure the file keeps what it held. As for OpenForAppend, only a regular file of the
    // user's own is taken, and the reason says why another is not. With TornLine::End, a file
    // whose last byte is neither CR nor LF gets CR LF ahead of `data`.
    virtual ReplaceResult AppendWholeFile(const QString& path, const QByteArray& data,
                                          TornLine torn) = 0;
};

class PosixFileSystem final : public FileSystem {
public:
    bool DirectoryExists(const QString& path) const override;
    int CreateDirectory(const QString& path) override;
    bool FileExists(const QString& path) const override;
    bool CreateNewFile(const QString& path, int* error) override;
    FileHandle OpenForAppend(const QString& path, int* error) override;
    WriteResult Append(FileHandle& file, const char* data, std::int64_t size) override;
    bool IsDeleted(const FileHandle& file) const override;
    int SyncData(FileHandle& file) override;
    int SyncFolder(const QString& path) override;
    std::optional<char> LastByte(const FileHandle& file) const override;
    void WriteWholeFile(const QString& path, const QByteArray& data) override;
    ReplaceResult AppendWholeFile(const QString& path, const QByteArray& data,
                                  TornLine torn) override;
};

} // namespace ostrel
