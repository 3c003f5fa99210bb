#include "day_figures_state.h"

#include "platform/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>

namespace ostrel {

namespace {

const QString StatePrefix = QStringLiteral("day-figures-");
const QByteArray StateHead = "ostrel day figures 1";
// A state file is small; anything longer is no file of ours.
constexpr qint64 MaxStateSize = 64 * 1024;

// The log's length and which file it is: a log removed and made again is another file.
struct TLogIdentity {
    std::int64_t Size = -1;
    QByteArray Id;
};

TLogIdentity IdentityOf(const FileHandle& log) {
    struct stat info {};
    if (!log.IsOpen() || ::fstat(log.Descriptor(), &info) != 0)
        return {};
    return {std::int64_t(info.st_size), QByteArray::number(qulonglong(info.st_dev)) + ':' +
                                            QByteArray::number(qulonglong(info.st_ino))};
}

// What was kept for the log, when the state file is ours and names the log on `day`.
struct TKept {
    TDayCount Figures;
    TLogIdentity Log;
};

std::optional<TKept> ReadKept(const QString& stateFile, const QString& logFile, const QDate& day) {
    // Anything but a regular file (a pipe would hold the start) is no state of ours.
    QFile file(stateFile);
    if (!QFileInfo(stateFile).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(MaxStateSize).split('\n');
    // The head, the day, bytes, lines, the log's length and identity, the log's name.
    if (lines.size() < 7 || lines[0] != StateHead ||
        QDate::fromString(QString::fromLatin1(lines[1]), Qt::ISODate) != day ||
        QString::fromUtf8(lines[6]) != logFile)
        return std::nullopt;
    bool bytesOk = false;
    bool linesOk = false;
    bool sizeOk = false;
    TKept kept;
    kept.Figures.Bytes = lines[2].toLongLong(&bytesOk);
    kept.Figures.Lines = lines[3].toLongLong(&linesOk);
    kept.Log.Size = lines[4].toLongLong(&sizeOk);
    kept.Log.Id = lines[5];
    if (!bytesOk || !linesOk || !sizeOk || kept.Figures.Bytes < 0 || kept.Figures.Lines < 0 ||
        kept.Log.Size < 0)
        return std::nullopt;
    return kept;
}

} // namespace

QString TDayFiguresState::StateFile(const QString& logFile) const {
    // One file for the days of a folder and prefix: the name without the date (eight
    // characters in every name format) and ".log".
    const QString series = logFile.first(std::max<qsizetype>(logFile.size() - 12, 0));
    const QByteArray hash = QCryptographicHash::hash(series.toUtf8(), QCryptographicHash::Sha1);
    return QDir(FFolder).filePath(StatePrefix + QString::fromLatin1(hash.toHex()));
}

TDayCount TDayFiguresState::Earlier(const FileHandle& log, const QString& logFile,
                                    const QDate& day) const {
    const TLogIdentity now = IdentityOf(log);
    if (now.Size <= 0)
        return {};
    TDayCount earlier;
    std::int64_t countedTo = 0;
    if (!FFolder.isEmpty() && !logFile.isEmpty()) {
        const std::optional<TKept> kept = ReadKept(StateFile(logFile), logFile, day);
        // A log that got shorter or is another file since is counted whole.
        if (kept && kept->Log.Id == now.Id && kept->Log.Size <= now.Size) {
            earlier = kept->Figures;
            countedTo = kept->Log.Size;
        }
    }
    std::optional<TDayCount> logged = CountLoggedLines(log.Descriptor(), countedTo, now.Size);
    if (!logged && countedTo > 0)
        return earlier;
    if (!logged)
        return {};
    return {earlier.Bytes + logged->Bytes, earlier.Lines + logged->Lines};
}

void TDayFiguresState::Keep(const FileHandle& log, const QString& logFile, const QDate& day,
                            const TDayCount& figures) {
    const TLogIdentity now = IdentityOf(log);
    if (FFolder.isEmpty() || logFile.isEmpty() || now.Size < 0)
        return;
    // The folder is the program's own: for its user alone.
    if (!QDir(FFolder).exists() && QDir().mkpath(FFolder)) {
        QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
    FFiles.WriteWholeFile(StateFile(logFile),
                          StateHead + '\n' + day.toString(Qt::ISODate).toLatin1() + '\n' +
                              QByteArray::number(qlonglong(figures.Bytes)) + '\n' +
                              QByteArray::number(qlonglong(figures.Lines)) + '\n' +
                              QByteArray::number(qlonglong(now.Size)) + '\n' + now.Id + '\n' +
                              logFile.toUtf8() + '\n');
}

} // namespace ostrel
