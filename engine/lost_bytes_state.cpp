#include "lost_bytes_state.h"

#include "platform/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostrel {

namespace {

// A state file is small; anything longer is no file of ours.
constexpr qint64 MaxStateSize = 64 * 1024;

const QString StatePrefix = QStringLiteral("lost-bytes-");

// The log a state file names, second line; empty for anything else.
QString LogFileNamed(const QString& stateFile, qint64* count = nullptr) {
    // A pipe or a device at the name would hold the start in open(): only a file is read.
    QFile file(stateFile);
    if (!QFileInfo(stateFile).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.read(MaxStateSize).split('\n');
    if (lines.size() < 2)
        return {};
    bool ok = false;
    const qlonglong kept = lines[0].toLongLong(&ok);
    if (!ok || kept <= 0)
        return {};
    if (count)
        *count = kept;
    return QString::fromUtf8(lines[1]);
}

} // namespace

QString TLostBytesState::StateFile(const QString& logFile) const {
    // Named by the log's whole path, so two copies recording into two folders never share one.
    const QByteArray hash = QCryptographicHash::hash(logFile.toUtf8(), QCryptographicHash::Sha1);
    return QDir(FFolder).filePath(StatePrefix + QString::fromLatin1(hash.toHex()));
}

std::int64_t TLostBytesState::Count(const QString& logFile) const {
    if (FFolder.isEmpty() || logFile.isEmpty())
        return 0;
    // The count, then the log's name: a file for another name is not this log's.
    qint64 count = 0;
    return LogFileNamed(StateFile(logFile), &count) == logFile ? count : 0;
}

std::vector<QString> TLostBytesState::LogFiles() const {
    std::vector<QString> logs;
    if (FFolder.isEmpty())
        return logs;
    const QDir folder(FFolder);
    for (const QString& name : folder.entryList({StatePrefix + u'*'}, QDir::Files)) {
        const QString log = LogFileNamed(folder.filePath(name));
        // Only a file named by its own log's name is one of ours.
        if (!log.isEmpty() && StateFile(log) == folder.filePath(name))
            logs.push_back(log);
    }
    return logs;
}

void TLostBytesState::Keep(const QString& logFile, std::int64_t count) {
    if (FFolder.isEmpty() || logFile.isEmpty())
        return;
    // The folder is the program's own: for its user alone.
    if (!QDir(FFolder).exists() && QDir().mkpath(FFolder)) {
        QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
    FFiles.WriteWholeFile(StateFile(logFile),
                          QByteArray::number(qlonglong(count)) + '\n' + logFile.toUtf8() + '\n');
}

void TLostBytesState::Clear(const QString& logFile) {
    if (!FFolder.isEmpty() && !logFile.isEmpty())
        QFile::remove(StateFile(logFile));
}

} // namespace ostrel
