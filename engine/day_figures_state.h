#pragma once

#include "engine/day_log_count.h"

#include <QDate>
#include <QString>

#include <utility>

namespace ostrel {

class FileSystem;
class FileHandle;

// Today's figures of the runs before this one, for the day's log. A run keeps its figures
// in the program's state folder (at each close of the log, and once a minute while it
// records), with the log's length and identity at that moment, in one small file per log
// folder and prefix. The next run on that day takes them and counts the log's lines written
// after that length (what a crash or a power cut left uncounted); without a file that fits
// the log (none, broken, another day's or another log's) it counts the whole log. Without a
// state folder, the whole log is counted at each start.
class TDayFiguresState {
public:
    TDayFiguresState(FileSystem& files, QString folder)
        : FFiles(files), FFolder(std::move(folder)) {}

    // What the day's log open as `log` (named `logFile`) holds of earlier runs on `day`.
    TDayCount Earlier(const FileHandle& log, const QString& logFile, const QDate& day) const;
    // Keeps the figures of `day` as the log open as `log` stands now. Raises EFileError
    // naming the state file.
    void Keep(const FileHandle& log, const QString& logFile, const QDate& day,
              const TDayCount& figures);

private:
    QString StateFile(const QString& logFile) const;

    FileSystem& FFiles;
    QString FFolder;
};

} // namespace ostrel
