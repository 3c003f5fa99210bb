/*
 * Takes the figures of another process from the kernel's text files under /proc. StatsOf reads CPU
 * time and page faults from stat and memory from status, by way of ReadProcFile, which turns a
 * file that cannot be opened into std::runtime_error. HasOpen compares the link targets in fd with
 * the path instead, and answers false when that folder is gone.
 */
#include "process_stats.h"

#include "bench/bench_io.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <stdexcept>
#include <string>

#include <unistd.h>

namespace ostrel::bench {

namespace {

QByteArray ReadProcFile(pid_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
    return file.readAll();
}

} // namespace

ProcessStats StatsOf(pid_t pid) {
    ProcessStats stats;
    // The command name in parentheses may hold blanks: the fields are counted after it.
    const QByteArray stat = ReadProcFile(pid, "stat");
    // The last parenthesis is sought because the name may itself hold one. The text after it
    // starts with field 3, the state, so fields[n] is field n + 3 of the line.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (fields.size() < 14)
        throw std::runtime_error("short /proc/<pid>/stat");
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const qlonglong ticks = fields[11].toLongLong() + fields[12].toLongLong();
    // Multiplied before the division to keep fractions: at 100 ticks per second, 250 ticks give
    // 2.5 s.
    stats.Cpu = std::chrono::nanoseconds(ticks * 1'000'000'000LL / ticksPerSecond);
    // minflt and majflt, fields 10 and 12.
    stats.PageFaults = fields[7].toLongLong() + fields[9].toLongLong();
    const QByteArray status = ReadProcFile(pid, "status");
    stats.Resident = StatusBytes(status, "VmRSS", "/proc/<pid>/status");
    stats.PeakResident = StatusBytes(status, "VmHWM", "/proc/<pid>/status");
    return stats;
}

bool HasOpen(pid_t pid, const char* path) {
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    const QString wanted = QFile::decodeName(path);
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == wanted)
            return true;
    }
    return false;
}

} // namespace ostrel::bench
