#include "lost_bytes_state.h"

#include "platform/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace ostrel {

namespace {

// A state file is small; anything longer is no file of ours.
constexpr qint64 MaxStateSize = 64 * 1024;

} // namespace

QString TLostBytesState::StateFile(const QString& logFile) const {
    // Named by the log's whole path, so two copies recording into two folders never share one.
    const QByteArray hash = QCryptographicHash::hash(logFile.toUtf8(), QCryptographicHash::Sha1);
    return QDir(FFolder).filePath(QStringLiteral("lost-bytes-") +
                                  QString::fromLatin1(hash.toHex()));
}

std::int64_t TLostBytesState::Count(const QString& logFile) const {
    if (FFolder.isEmpty() || logFile.isEmpty())
        return 0;
    QFile file(StateFile(logFile));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.read(MaxStateSize).split('\n');
    // The count, then the log's name: a file for another name is not this log's.
    if (lines.size() < 2 || QString::fromUtf8(lines[1]) != logFile)
        return 0;
    bool ok = false;
    const qlonglong count = lines[0].toLongLong(&ok);
    return ok && count > 0 ? count : 0;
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
