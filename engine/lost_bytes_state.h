#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace ostrel {

class FileSystem;

// Received bytes a run could not write into their log, remembered beyond the run's end, so
// that the next run that writes that log marks the gap in it: one small file per log in the
// program's state folder, holding the count and the log's name. Without a folder nothing is
// kept.
class TLostBytesState {
public:
    TLostBytesState(FileSystem& files, QString folder)
        : FFiles(files), FFolder(std::move(folder)) {}

    // 0 when nothing is kept for the log.
    std::int64_t Count(const QString& logFile) const;
    // Replaces what was kept for the log. Raises EFileError naming the state file.
    void Keep(const QString& logFile, std::int64_t count);
    void Clear(const QString& logFile);
    // Every log something is kept for.
    std::vector<QString> LogFiles() const;

private:
    QString StateFile(const QString& logFile) const;

    FileSystem& FFiles;
    QString FFolder;
};

} // namespace ostrel
