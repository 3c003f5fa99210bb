/*
 * Passes news from a posting thread to a receiving event loop through a locked queue, with an
 * eventfd to rouse the loop. Queue appends and counts bytes, Wake writes the descriptor, and the
 * notifier then runs FArrived; a take lowers the count and lets a blocked poster go on. Emptied
 * buffers travel back the other way through FSpares.
 */
#include "chunk_mailbox.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

ChunkMailbox::ChunkMailbox(std::function<void()> arrived, qsizetype bound)
    : FArrived(std::move(arrived)), FBound(bound) {
    // Given back from within a delivery's clean-up, which must not fail for want of room.
    FSpares.reserve(MaxSpares);
    // Non-blocking, so that a take with no wake-up pending reads nothing and goes on.
    FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FWake == -1)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    FNotifier = std::make_unique<QSocketNotifier>(FWake, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Woken(); });
}

ChunkMailbox::~ChunkMailbox() {
    // The notifier goes first, while the descriptor it watches is still open.
    FNotifier.reset();
    ::close(FWake);
}

void ChunkMailbox::Queue(ReaderNews news) {
    std::unique_lock guard(FLock);
    // Checked before the new bytes are added, so one chunk may overshoot: at a bound of 100 with
    // 99 waiting, a chunk of 50 makes 150 and the next post waits.
    if (FBytes >= FBound && !FReleased) {
        // The receiver must know of the news it is waited for.
        if (!std::exchange(FWoken, true))
            WriteWake();
        FPosterWaits = true;
        FTaken.wait(guard, [this] { return FBytes < FBound || FReleased; });
        FPosterWaits = false;
    }
    FBytes += news.Bytes.size();
    FNews.push_back(std::move(news));
}

void ChunkMailbox::Wake() {
    {
        const std::lock_guard guard(FLock);
        // One wake-up for a run of news: the receiver takes them all at once.
        if (FNews.empty() || std::exchange(FWoken, true))
            return;
    }
    WriteWake();
}

void ChunkMailbox::WriteWake() {
    const std::uint64_t one = 1;
    while (::write(FWake, &one, sizeof one) == -1 && errno == EINTR) {
    }
}

std::deque<ReaderNews> ChunkMailbox::TakeAll() {
    return TakeUpTo(std::numeric_limits<qsizetype>::max());
}

std::deque<ReaderNews> ChunkMailbox::TakeUpTo(qsizetype bytes) {
    std::uint64_t count = 0;
    // Drained before FWoken is cleared below. The other way round, this read could swallow a fresh
    // wake-up while FWoken stayed true, and no later post would write another.
    while (::read(FWake, &count, sizeof count) == -1 && errno == EINTR) {
    }
    std::deque<ReaderNews> taken;
    bool more = false;
    {
        const std::lock_guard guard(FLock);
        if (FBytes <= bytes) {
            taken = std::exchange(FNews, {});
            FBytes = 0;
        } else {
            qsizetype size = 0;
            // With 100 asked and three chunks of 60 waiting, two are taken (120) and 60 bytes
            // stay.
            while (!FNews.empty() && size < bytes) {
                size += FNews.front().Bytes.size();
                taken.push_back(std::move(FNews.front()));
                FNews.pop_front();
            }
            FBytes -= size;
        }
        more = !FNews.empty();
        // Stays true for a remainder, so a Wake before the write below adds no second one.
        FWoken = more;
    }
    if (more)
        WriteWake();
    FTaken.notify_all();
    return taken;
}

qsizetype ChunkMailbox::Waiting() const {
    const std::lock_guard guard(FLock);
    return FBytes;
}

void ChunkMailbox::Release() {
    {
        const std::lock_guard guard(FLock);
        // Set under the lock, so a poster between its check and its sleep cannot miss it.
        FReleased = true;
    }
    FTaken.notify_all();
}

void ChunkMailbox::Hold() {
    const std::lock_guard guard(FLock);
    FReleased = false;
}

bool ChunkMailbox::PosterWaits() const {
    const std::lock_guard guard(FLock);
    return FPosterWaits;
}

void ChunkMailbox::GiveBack(std::vector<QByteArray>& spent) {
    // Emptied here, outside the lock; the room stays.
    for (QByteArray& bytes : spent)
        bytes.resize(0);
    {
        const std::lock_guard guard(FLock);
        for (QByteArray& bytes : spent) {
            if (FSpares.size() >= MaxSpares)
                break;
            FSpares.push_back(std::move(bytes));
        }
    }
    // Buffers that found no room are freed here, after the lock.
    spent.clear();
}

void ChunkMailbox::TakeSpares(std::vector<QByteArray>& into) {
    const std::lock_guard guard(FLock);
    for (QByteArray& bytes : FSpares)
        into.push_back(std::move(bytes));
    // Keeps the vector's reserved room, so GiveBack need not allocate.
    FSpares.clear();
}

void ChunkMailbox::Woken() {
    if (FArrived)
        FArrived();
}

} // namespace ostrel
