#pragma once

#include "engine/engine_view.h"
#include "engine/log_backlog.h"
#include "engine/lost_bytes_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "text/code_page.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace ostrel {

// What the log writer asks of the recording it writes for.
struct LogWriterHooks {
    // Only a recording has a log to go back to; a stopped one keeps its text for the file of
    // the next start.
    std::function<bool()> Recording;
    // A chunk is being handled: the sync waits for its end.
    std::function<bool()> Busy;
    // The log's last line is ours and goes on: the file's last byte ends no torn line.
    std::function<bool()> LineOpen;
    // A log has opened, nothing is written to it yet.
    std::function<void(const FileHandle& file, const QString& fileName)> Opened;
    // The open log is about to be let go, with all it took on the disk.
    std::function<void()> Closing;
};

// The daily log file as the recording writes it: it is only ever appended to; text it
// refuses waits in a bounded backlog and goes out first once it takes writes again; a log
// removed while open is said and made again; what was written reaches the disk within
// SyncInterval; bytes a run could not write are counted and marked in the log by the next
// run that writes it. Failures are shown through the view and the recording goes on.
class LogWriter {
public:
    // How long at most what was written stays off the disk: synced at most this often while
    // data flows, and this long after the last write of a burst. The log is looked at for
    // having been removed as often.
    static constexpr int SyncInterval = 1000; // ms

    // `settings` is read as it stands: its code page is that of the lines written here.
    LogWriter(const Clock& clock, FileSystem& files, const LogSettings& settings,
              const QString& stateFolder, LogWriterHooks hooks);
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    void SetView(EngineView* view) { FView = view; }

    // The log's name without its extension; the file is the name and ".log".
    const QString& BaseName() const { return FBaseName; }
    // The name of the next open; the log is not opened.
    void SetBaseName(const QString& name) { FBaseName = name; }
    QString FileName() const;
    // Closes the open log and opens the one of `name`, and writes what waits into it.
    void Open(const QString& name);
    // Makes the file when it is not there yet; true when it was made.
    bool Ensure(const QString& fileName);
    // The log of the current name, ready for appending, with its head prepared; closed when
    // it would not open (LastOpenError says why).
    FileHandle OpenFile();
    bool IsOpen() const { return FFile.IsOpen(); }
    const FileHandle& File() const { return FFile; }
    int LastOpenError() const { return FOpenError; }
    void ForgetOpenError() { FOpenError = 0; }

    // Within a batch (`batched`) the text waits for the Flush at its end, so that a run of
    // chunks goes out in one append.
    void Write(const QByteArray& text, bool batched);
    // What waits goes into the log now, when it takes it.
    void Flush();
    // What was written and is not on the disk yet goes there now; the log is first looked at
    // for having been removed.
    void SyncTimerTick();
    void Close();
    // What a stop could not write is kept for the next run, and said.
    void ReportUnwrittenAtStop();

    // Nothing waits for the log: no text, no gap and no head.
    bool AllWritten() const;
    // Received text that the log file has not accepted yet.
    const QByteArray& Pending() const { return FBacklog.Text(); }
    // Received bytes of this run that are not in the log: dropped while it refused writes, or
    // still waiting for it.
    std::int64_t LostBytes() const { return FBacklog.Dropped() + FBacklog.Text().size(); }

private:
    TCodePage OwnLinesPage() const { return CodePageOf(FSettings.CodePage); }
    bool SyncDue() const;
    // A log removed while open takes what is written to it: it is said, and the next lines go
    // into a new file of its name. True when the open log has been removed.
    bool CheckRemoved();
    void Sync();
    void Written();
    void Recovered();
    // What an opened log needs ahead of anything new: the end of a line a crash left open, and
    // the mark of bytes an earlier run could not write into it.
    void PrepareHead(const FileHandle& file, const QString& fileName);
    void MarkEarlierDaysLosses(const QString& openLog);
    // The head, then the kept text; false when the file refused.
    bool WriteHead();
    void KeepLostBytes(std::int64_t unwritten);
    void ForgetWrittenLoss();
    bool Reopen();
    // Only the last level is made; a failure shows as a log file that will not open.
    void MakeFolder();
    // The folder's names on the disk, so that a file just made there survives a power cut.
    void SyncFolder(const QString& folder);
    void ReportWriteFailure(int error);

    const Clock& FClock;
    FileSystem& FFiles;
    const LogSettings& FSettings;
    LogWriterHooks FHooks;
    EngineView* FView = nullptr;

    QString FBaseName;
    FileHandle FFile;
    TLogBacklog FBacklog;
    // Owed to the open log ahead of anything new (PrepareHead).
    QByteArray FHead;
    // Written to the open log and not synced yet; when the log was last synced (the clock's
    // ms, none yet: 0), and the timer that syncs the end of a burst.
    bool FUnsynced = false;
    std::int64_t FLastSyncMs = 0;
    QTimer FSyncTimer;
    bool FSyncFailing = false;
    bool FWriteFailing = false;
    int FWriteError = 0;
    int FOpenError = 0;
    TLostBytesState FLostState;
    // The log whose kept count the head's mark stands for, and the count; the log this run
    // kept a count for at a stop. Each is cleared once its bytes or mark are in a log.
    QString FCarriedLossFile;
    std::int64_t FCarriedLoss = 0;
    QString FKeptLossFile;
};

} // namespace ostrel
