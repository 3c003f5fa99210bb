#include "standard_error.h"

#include <QList>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

bool IsJournalStream(const QByteArray& journalStream, int descriptor) {
    // As sd-daemon(3) says: the variable is inherited, so only a match of the very file counts.
    const QList<QByteArray> parts = journalStream.split(':');
    if (parts.size() != 2)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = parts[0].toULongLong(&deviceOk);
    const qulonglong inode = parts[1].toULongLong(&inodeOk);
    struct stat info {};
    return deviceOk && inodeOk && ::fstat(descriptor, &info) == 0 &&
           qulonglong(info.st_dev) == device && qulonglong(info.st_ino) == inode;
}

QByteArray StandardErrorLines(const QString& text, ReportPriority priority, bool journal) {
    const QByteArray prefix =
        journal ? '<' + QByteArray::number(int(priority)) + '>' : QByteArray();
    QByteArray lines;
    const QList<QByteArray> parts = ("Ostrel: " + text.toLocal8Bit()).split('\n');
    for (const QByteArray& line : parts)
        lines += prefix + line + '\n';
    return lines;
}

void ReportOnStandardError(const QString& text, ReportPriority priority) {
    // Looked at for each report: they are few, and standard error may be redirected meanwhile.
    const bool journal = IsJournalStream(qgetenv("JOURNAL_STREAM"), STDERR_FILENO);
    const QByteArray lines = StandardErrorLines(text, priority, journal);
    std::fwrite(lines.constData(), 1, std::size_t(lines.size()), stderr);
    std::fflush(stderr);
}

} // namespace ostrel
