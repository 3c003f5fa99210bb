#pragma once

#include "platform/files.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace ostrel::test {

// The real files, with appends that fail on demand: all of them, or after a number of
// bytes (a short write followed by an error). Syncs are counted, with the length the file
// had at each, and fail on demand too.
class FaultyFileSystem final : public FileSystem {
public:
    bool DirectoryExists(const QString& path) const override { return FReal.DirectoryExists(path); }
    int CreateDirectory(const QString& path) override { return FReal.CreateDirectory(path); }
    bool FileExists(const QString& path) const override { return FReal.FileExists(path); }
    bool CreateNewFile(const QString& path, int* error) override {
        return FReal.CreateNewFile(path, error);
    }
    FileHandle OpenForAppend(const QString& path, int* error) override {
        return FReal.OpenForAppend(path, error);
    }
    WriteResult Append(FileHandle& file, const char* data, std::int64_t size) override {
        ++AppendCount;
        if (AppendError == 0)
            return FReal.Append(file, data, size);
        WriteResult result = FReal.Append(file, data, std::min(size, AcceptedBytes));
        AcceptedBytes -= result.Written;
        if (result.Ok())
            result.Error = AppendError;
        return result;
    }
    bool IsDeleted(const FileHandle& file) const override { return FReal.IsDeleted(file); }
    int SyncData(FileHandle& file) override {
        struct stat info {};
        SyncedLengths.push_back(file.IsOpen() && ::fstat(file.Descriptor(), &info) == 0
                                    ? std::int64_t(info.st_size)
                                    : -1);
        return SyncError != 0 ? SyncError : FReal.SyncData(file);
    }
    int SyncFolder(const QString& path) override {
        SyncedFolders.push_back(path);
        return FReal.SyncFolder(path);
    }
    std::optional<char> LastByte(const FileHandle& file) const override {
        return FReal.LastByte(file);
    }
    void WriteWholeFile(const QString& path, const QByteArray& data) override {
        FReal.WriteWholeFile(path, data);
    }
    ReplaceResult AppendWholeFile(const QString& path, const QByteArray& data,
                                  TornLine torn) override {
        return FReal.AppendWholeFile(path, data, torn);
    }

    // Appends fail with `error` once `acceptedBytes` more bytes have been written.
    void FailAppends(int error = ENOSPC, std::int64_t acceptedBytes = 0) {
        AppendError = error;
        AcceptedBytes = acceptedBytes;
    }
    void Heal() { AppendError = 0; }
    void FailSyncs(int error) { SyncError = error; }

    int AppendCount = 0;
    // The file's length at each sync of an open log, -1 for one that was closed.
    std::vector<std::int64_t> SyncedLengths;
    std::vector<QString> SyncedFolders;

private:
    PosixFileSystem FReal;
    int AppendError = 0;
    std::int64_t AcceptedBytes = 0;
    int SyncError = 0;
};

} // namespace ostrel::test
