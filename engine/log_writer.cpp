#include "log_writer.h"

#include "errors/exception.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// The engine's texts: one translation context for all it says.
struct EngineTexts {
    Q_DECLARE_TR_FUNCTIONS(Engine)
};

QString FolderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace

LogWriter::LogWriter(const Clock& clock, FileSystem& files, const LogSettings& settings,
                     const QString& stateFolder, LogWriterHooks hooks)
    : FClock(clock), FFiles(files), FSettings(settings), FHooks(std::move(hooks)),
      FLostState(files, stateFolder) {
    FSyncTimer.setSingleShot(true);
    FSyncTimer.setInterval(SyncInterval);
    QObject::connect(&FSyncTimer, &QTimer::timeout, [this] { SyncTimerTick(); });
}

QString LogWriter::FileName() const {
    return FBaseName.isEmpty() ? QString() : FBaseName + QStringLiteral(".log");
}

void LogWriter::Open(const QString& name) {
    FBaseName = name;
    Close();
    FFile = OpenFile();
    if (FFile.IsOpen())
        Flush();
}

bool LogWriter::Ensure(const QString& fileName) {
    if (FFiles.FileExists(fileName))
        return false;
    int error = 0;
    if (!FFiles.CreateNewFile(fileName, &error))
        return false;
    SyncFolder(FolderOf(fileName));
    return true;
}

FileHandle LogWriter::OpenFile() {
    MakeFolder();
    const QString fileName = FileName();
    Ensure(fileName);
    int error = 0;
    FileHandle file = FFiles.OpenForAppend(fileName, &error);
    FOpenError = error;
    if (file.IsOpen())
        PrepareHead(file, fileName);
    return file;
}

void LogWriter::PrepareHead(const FileHandle& file, const QString& fileName) {
    FHead.clear();
    // Before the head: a torn line the head ends is counted as the line it becomes.
    FHooks.Opened(file, fileName);
    // A line of ours that goes on is no torn line: only what an earlier run left.
    const std::optional<char> last = FFiles.LastByte(file);
    if (!FHooks.LineOpen() && last && *last != '\r' && *last != '\n')
        FHead = "\r\n";
    // A count this run kept itself stands for bytes it still holds and writes.
    FCarriedLossFile.clear();
    FCarriedLoss = fileName == FKeptLossFile ? 0 : FLostState.Count(fileName);
    if (FCarriedLoss > 0) {
        FCarriedLossFile = fileName;
        FHead += MarkerLine(FClock.Now(), LostBytesMark(FCarriedLoss), OwnLinesPage());
    }
    MarkEarlierDaysLosses(fileName);
}

void LogWriter::MarkEarlierDaysLosses(const QString& openLog) {
    // A run that ended with bytes unwritten on another day: no run writes that day's log
    // again, so its mark goes to its end now, whole or not at all. Only the logs of this
    // folder and prefix: another copy may be writing its own.
    // The name without its date: the date patterns are all eight characters long.
    const QString sameName = FBaseName.first(std::max<qsizetype>(FBaseName.size() - 8, 0));
    for (const QString& log : FLostState.LogFiles()) {
        if (log == openLog || log == FKeptLossFile || log.size() != openLog.size() ||
            !log.startsWith(sameName) || !log.endsWith(QStringLiteral(".log")) ||
            !FFiles.FileExists(log))
            continue;
        const QByteArray mark =
            MarkerLine(FClock.Now(), LostBytesMark(FLostState.Count(log)), OwnLinesPage());
        if (FFiles.AppendWholeFile(log, mark, TornLine::End).Ok())
            FLostState.Clear(log);
    }
}

bool LogWriter::WriteHead() {
    if (FHead.isEmpty())
        return true;
    const WriteResult result = FFiles.Append(FFile, FHead.constData(), FHead.size());
    if (result.Written > 0) {
        FHead.remove(0, qsizetype(result.Written));
        Written();
    }
    if (!result.Ok()) {
        ReportWriteFailure(result.Error);
        return false;
    }
    if (!FCarriedLossFile.isEmpty()) {
        FLostState.Clear(std::exchange(FCarriedLossFile, {}));
        FCarriedLoss = 0;
    }
    return true;
}

void LogWriter::ReportUnwrittenAtStop() {
    const std::int64_t unwritten = FBacklog.Gap() + FBacklog.Text().size();
    KeepLostBytes(unwritten);
    if (unwritten == 0 || !FView)
        return;
    // Kept for the next start; lost if the program ends first.
    FView->ReportError(
        EngineTexts::tr("Запись остановлена, %1 (\"%2\": %3).")
            .arg(LostBytesText(unwritten), FileName(), SystemErrorText(FWriteError)));
}

void LogWriter::KeepLostBytes(std::int64_t unwritten) {
    // What the next start of this run does not write is lost when the program ends: the
    // count waits for the next run that writes this log, with a mark the head has not
    // written yet.
    const QString fileName = FileName();
    const std::int64_t carried = FCarriedLossFile == fileName ? FCarriedLoss : 0;
    if (unwritten + carried == 0 || fileName.isEmpty())
        return;
    try {
        FLostState.Keep(fileName, unwritten + carried);
        FKeptLossFile = fileName;
        if (carried > 0)
            FCarriedLossFile.clear(); // the kept count holds it now
        FCarriedLoss = 0;
    } catch (const std::exception& error) {
        if (FView)
            FView->ReportError(ErrorText(error));
    }
}

void LogWriter::ForgetWrittenLoss() {
    if (!FKeptLossFile.isEmpty() && FBacklog.IsEmpty() && FBacklog.Gap() == 0)
        FLostState.Clear(std::exchange(FKeptLossFile, {}));
}

void LogWriter::Write(const QByteArray& text, bool batched) {
    // Text the file refuses waits here and goes out ahead of the next line; while lines are
    // being dropped, the file gets a try to take the kept text before this one is dropped too.
    if (FBacklog.Gap() > 0 || !FBacklog.Fits(text.size()))
        Flush();
    // The time only dates the marker of a gap.
    const QDateTime now = FBacklog.Gap() > 0 ? FClock.Now() : QDateTime();
    if (!FBacklog.Add(text, now, OwnLinesPage())) {
        if (FView)
            FView->ShowDroppedBytes(FBacklog.Gap());
        return;
    }
    if (!batched)
        Flush();
}

bool LogWriter::SyncDue() const {
    const std::int64_t since = FClock.NowMs() - FLastSyncMs;
    // A clock set back must not hold the sync off until it has caught up.
    return since >= SyncInterval || since < 0;
}

bool LogWriter::CheckRemoved() {
    if (!FFile.IsOpen() || !FFiles.IsDeleted(FFile))
        return false;
    // What went in since the last look went with the file: it was written once, and is never
    // written again (a reader of the log would get it twice). What comes next goes into a
    // new file of its name.
    FFile.Close();
    FUnsynced = false;
    FSyncTimer.stop();
    if (FView) {
        FView->ShowLogNotice(EngineTexts::tr("Log-файл \"%1\" удалён во время записи; дальше "
                                             "запись идёт в новый файл с тем же именем.")
                                 .arg(VisibleFileName(FileName())));
    }
    return true;
}

void LogWriter::SyncTimerTick() {
    if (FHooks.Busy()) {
        FSyncTimer.start();
        return;
    }
    if (!FFile.IsOpen())
        return;
    if (CheckRemoved()) {
        // The new file is there at once, for a reader waiting for its name.
        if (Reopen())
            Flush();
        return;
    }
    Sync();
}

void LogWriter::Sync() {
    FLastSyncMs = FClock.NowMs();
    FSyncTimer.stop();
    if (!std::exchange(FUnsynced, false) || !FFile.IsOpen())
        return;
    if (const int error = FFiles.SyncData(FFile)) {
        // What the file took may be lost yet: said as a failed write is.
        FSyncFailing = true;
        ReportWriteFailure(error);
        return;
    }
    if (std::exchange(FSyncFailing, false))
        Recovered();
}

void LogWriter::Written() {
    FUnsynced = true;
    if (!FSyncTimer.isActive())
        FSyncTimer.start();
}

bool LogWriter::AllWritten() const {
    return FBacklog.IsEmpty() && FBacklog.Gap() == 0 && FHead.isEmpty();
}

void LogWriter::Recovered() {
    if (!FWriteFailing || FSyncFailing || !AllWritten())
        return;
    FWriteFailing = false;
    if (FView) {
        FView->ShowLogWriteFailure({});
        FView->ShowDroppedBytes(0);
    }
}

void LogWriter::Flush() {
    if (FBacklog.IsEmpty() && FBacklog.Gap() == 0 && (FHead.isEmpty() || !FFile.IsOpen()))
        return;
    // Stopped, the text waits for the file of the next start, and the failure it met stays
    // shown with its own reason.
    if (!FFile.IsOpen() && !FHooks.Recording())
        return;
    // Looked at once a second, not per line: at most that second's lines go with a removed
    // file.
    const bool syncDue = SyncDue();
    if (syncDue)
        CheckRemoved();
    if (!FFile.IsOpen() && !Reopen()) {
        ReportWriteFailure(FOpenError);
        return;
    }
    if (!WriteHead())
        return;
    for (;;) {
        const QByteArray& text = FBacklog.Text();
        if (!text.isEmpty()) {
            const WriteResult result = FFiles.Append(FFile, text.constData(), text.size());
            if (result.Written > 0)
                Written();
            FBacklog.Written(qsizetype(result.Written));
            if (!result.Ok()) {
                ReportWriteFailure(result.Error);
                return;
            }
        }
        if (FBacklog.Gap() == 0)
            break;
        // All that was kept is in the file: the count of what was dropped follows it.
        FBacklog.CloseGap(FClock.Now(), OwnLinesPage());
    }
    ForgetWrittenLoss();
    // A flood is synced once a second, not once a chunk; the timer takes a burst's end.
    if (syncDue)
        Sync();
    Recovered();
}

bool LogWriter::Reopen() {
    if (!FHooks.Recording() || FBaseName.isEmpty())
        return false;
    FFile = OpenFile();
    return FFile.IsOpen();
}

void LogWriter::MakeFolder() {
    const QString folder = FolderOf(FBaseName);
    if (!folder.isEmpty() && !FFiles.DirectoryExists(folder) && FFiles.CreateDirectory(folder) == 0)
        SyncFolder(FolderOf(folder.chopped(1)));
}

void LogWriter::SyncFolder(const QString& folder) {
    if (const int error = FFiles.SyncFolder(folder.isEmpty() ? QStringLiteral(".") : folder))
        ReportWriteFailure(error);
}

void LogWriter::ReportWriteFailure(int error) {
    FWriteFailing = true;
    FWriteError = error;
    if (FView) {
        FView->ShowLogWriteFailure(EngineTexts::tr("Ошибка записи log-файла \"%1\": %2")
                                       .arg(FileName(), FileErrorText(FileName(), error)));
    }
}

void LogWriter::Close() {
    if (!FFile.IsOpen())
        return;
    Flush();
    // Everything written is on the disk before the file is let go; a removed one is said.
    if (!CheckRemoved())
        Sync();
    FHooks.Closing();
    FFile.Close();
    FHead.clear();
    FUnsynced = false;
    FSyncTimer.stop();
}

} // namespace ostrel
