#pragma once

#include "platform/files.h"

#include <algorithm>
#include <cerrno>

namespace ostrel::test {

// The real files, with appends that fail on demand: all of them, or after a number of
// bytes (a short write followed by an error).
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
    void WriteWholeFile(const QString& path, const QByteArray& data) override {
        FReal.WriteWholeFile(path, data);
    }
    ReplaceResult AppendWholeFile(const QString& path, const QByteArray& data) override {
        return FReal.AppendWholeFile(path, data);
    }

    // Appends fail with `error` once `acceptedBytes` more bytes have been written.
    void FailAppends(int error = ENOSPC, std::int64_t acceptedBytes = 0) {
        AppendError = error;
        AcceptedBytes = acceptedBytes;
    }
    void Heal() { AppendError = 0; }

    int AppendCount = 0;

private:
    PosixFileSystem FReal;
    int AppendError = 0;
    std::int64_t AcceptedBytes = 0;
};

} // namespace ostrel::test
