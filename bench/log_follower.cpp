/*
 * Times the arrival of lines in a file that another party is writing. A thread waits on inotify,
 * reads whatever was appended and keeps a running count of the bytes that are not CR or LF; each
 * expected line end the count reaches gets the current time. The results are plain members without
 * a lock, so they are to be read only after the thread has been joined.
 */
#include "log_follower.h"

#include "bench/call_records.h"

#include <QFile>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace ostrel::bench {

namespace {

// Inotify wakes the follower at once for every write; this only bounds how late a stop is
// noticed, and keeps the follower's own wake-ups from crowding the path it measures.
constexpr int IdlePollMs = 20;

} // namespace

// FArrivals takes its size from the member FContentEnds, since the parameter has been moved from;
// this relies on the order in which the class declares them.
LogFollower::LogFollower(const QString& path, std::vector<std::int64_t> contentEnds,
                         std::function<void()> finished)
    : FContentEnds(std::move(contentEnds)), FArrivals(FContentEnds.size(), NotArrived),
      FFinished(std::move(finished)) {
    const QByteArray native = QFile::encodeName(path);
    FFile = FileHandle(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    if (!FFile.IsOpen())
        ThrowSystemError(errno, "open " + native.toStdString());
    FNotify = FileHandle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!FNotify.IsOpen())
        ThrowSystemError(errno, "inotify_init1");
    if (::inotify_add_watch(FNotify.Descriptor(), native.constData(), IN_MODIFY) == -1)
        ThrowSystemError(errno, "inotify_add_watch " + native.toStdString());
    // Started last, because Follow uses both descriptors at once.
    FThread = std::jthread([this](const std::stop_token& stop) { Follow(stop); });
}

void LogFollower::Stop() {
    if (!FThread.joinable())
        return;
    FThread.request_stop();
    FThread.join();
}

void LogFollower::Follow(const std::stop_token& stop) {
    std::int64_t content = 0;
    std::size_t next = 0;
    while (next < FContentEnds.size() && !stop.stop_requested()) {
        pollfd waiting{FNotify.Descriptor(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, IdlePollMs);
        if (ready < 0 && errno != EINTR) {
            FError = errno;
            break;
        }
        if (ready > 0 && !DrainNotifications())
            break;
        // Runs after a timeout too, so bytes written before the watch was set are still found.
        if (!ReadNewBytes(content))
            break;
        // Taken after the read: every byte counted was in the file by now.
        const Steady::time_point now = Steady::now();
        // One read can complete several lines: with ends at 78, 156 and 234 and a count of 160,
        // the first two get the same time. The ends must ascend.
        while (next < FContentEnds.size() && FContentEnds[next] <= content)
            FArrivals[next++] = now;
    }
    // A stop before the last line skips the callback.
    if ((next == FContentEnds.size() || FError != 0) && FFinished)
        FFinished();
}

bool LogFollower::ReadNewBytes(std::int64_t& content) {
    for (;;) {
        const ssize_t got = ::read(FFile.Descriptor(), FBuffer.data(), FBuffer.size());
        // Zero means the end of the file for now; the next call goes on from the same offset.
        if (got == 0)
            return true;
        if (got > 0)
            content += ContentSize(FBuffer.data(), qsizetype(got));
        else if (errno != EINTR) {
            FError = errno;
            return false;
        }
    }
}

// The events themselves are not looked at. They are read until the queue is empty, since poll
// would otherwise return at once every time.
bool LogFollower::DrainNotifications() {
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
        const ssize_t got = ::read(FNotify.Descriptor(), events.data(), events.size());
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return true;
        FError = got < 0 ? errno : EIO;
        return false;
    }
}

} // namespace ostrel::bench
