#include "startup_report.h"

#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <time.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Milliseconds since the kernel started this process (its start time in /proc/self/stat
// counts clock ticks since boot, as CLOCK_BOOTTIME does), so that the time before main()
// counts too; -1 when either cannot be read.
long long MsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The name in parentheses may hold spaces; the fields after it are plain numbers.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr qsizetype StartTimeField = 22 - 3; // field 22, counted from the state, field 3
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (fields.size() <= StartTimeField || ticksPerSecond <= 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    bool ok = false;
    const qulonglong startTicks = fields[StartTimeField].toULongLong(&ok);
    if (!ok)
        return -1;
    const long long nowMs = now.tv_sec * 1000LL + now.tv_nsec / 1'000'000;
    return nowMs - static_cast<long long>(startTicks * 1000 / qulonglong(ticksPerSecond));
}

} // namespace

StartupReport::StartupReport(QWidget& window) : FWindow(window) {
    window.installEventFilter(this);
}

bool StartupReport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FWindow && event->type() == QEvent::Paint) {
        FWindow.removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [] {
                std::fprintf(stderr, "Ostrel: window shown after %lld ms\n", MsSinceProcessStart());
                std::fflush(stderr);
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace ostrel
