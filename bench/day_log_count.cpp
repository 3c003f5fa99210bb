// How long a start takes to count a day's log when no earlier run's figures fit it: a day
// of call records at 9600 baud flat out (about 80 MB), read from the page cache and, where
// the system lets it go, from the disk.

#include "engine/day_log_count.h"
#include "call_records.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // A folder on the disk the recorder writes to, e.g. /var/log/ostrel; else a temporary one.
    QTemporaryDir scratch(
        argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX") : QString());
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    constexpr qsizetype DayBytes = 9600 / 10 * 86400; // 10 bits a byte
    const ostrel::bench::CallRecords day =
        ostrel::bench::MakeCallRecords(DayBytes / (ostrel::bench::RecordWidth + 2));
    const QString path = scratch.filePath(QStringLiteral("ATS_20270102.log"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(day.Bytes) != day.Bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    for (const bool cold : {true, false}) {
        if (cold) {
            ::fdatasync(descriptor);
            ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        }
        QElapsedTimer timer;
        timer.start();
        const std::optional<ostrel::TDayCount> count =
            ostrel::CountLoggedLines(descriptor, 0, day.Bytes.size());
        const qint64 ms = timer.elapsed();
        if (!count || count->Lines != day.LineCount()) {
            std::fprintf(stderr, "wrong count\n");
            return 1;
        }
        std::printf("%s: %lld MB, %lld lines counted in %lld ms\n",
                    cold ? "dropped from the cache" : "from the cache",
                    qlonglong(day.Bytes.size() / 1000000), qlonglong(count->Lines), ms);
    }
    ::close(descriptor);
    return 0;
}
