#pragma once

#include "serial/serial_port.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QSocketNotifier;

namespace ostrel {

// What the reader hands the owner, in the order it happened.
struct ReaderNews {
    enum Kind { Chunk, Hangup } What = Chunk;
    QByteArray Bytes;
    TChunkEnd End = TChunkEnd::Quiet;
    std::int64_t ArrivedMs = 0; // when the chunk's first byte was read, ms since the epoch
};

// Carries the reader's news to the thread that made the mailbox. The news travel under our
// own lock; a counter descriptor, watched by that thread's loop, only wakes it, once for
// everything that came since it last took the news.
//
// The bytes waiting are bounded: a receiver that falls behind (a window drawing every line)
// makes the poster wait, so that further bytes stay with the driver and the line's own flow
// control instead of piling up here. Release() ends the waiting for a stop.
class ChunkMailbox {
public:
    static constexpr qsizetype DefaultBound = qsizetype(16) << 20;

    // `arrived` runs on the making thread's loop when news wait. Raises std::system_error
    // when the system has no descriptor left.
    explicit ChunkMailbox(std::function<void()> arrived, qsizetype bound = DefaultBound);
    ~ChunkMailbox();
    ChunkMailbox(const ChunkMailbox&) = delete;
    ChunkMailbox& operator=(const ChunkMailbox&) = delete;

    // From the poster's thread. Waits while the bound is reached, until the receiver takes
    // the news or the mailbox is released; never waits once released.
    void Post(ReaderNews news) {
        Queue(std::move(news));
        Wake();
    }
    // As Post, but the receiver is woken only at the next Wake, so that the news of one
    // read go over with one wake-up; or at once, should the bound make the poster wait.
    void Queue(ReaderNews news);
    // Wakes the receiver for the news queued since it last took them.
    void Wake();
    // Everything posted so far, oldest first; a waiting poster goes on.
    std::deque<ReaderNews> TakeAll();
    // The oldest news, at least one, up to `bytes` of chunks or just beyond; the receiver is
    // woken again for the rest, after what else its loop has to do.
    std::deque<ReaderNews> TakeUpTo(qsizetype bytes);
    // Bytes of the news waiting.
    qsizetype Waiting() const;

    // For a stop: posts no longer wait, so the poster can hand over what it holds and end
    // while the receiver waits for it. Until Hold().
    void Release();
    void Hold();
    // A poster waits for the receiver just now.
    bool PosterWaits() const;

    // Chunk buffers the receiver is done with, for the poster to fill again: a flood would
    // otherwise take one from the allocator and give it back, across the threads, for every
    // chunk. Handed in runs, so that the lock is taken once a delivery; at most MaxSpares wait.
    static constexpr std::size_t MaxSpares = 64;
    // From the receiver: keeps what room there is for, emptied; `spent` is left empty.
    void GiveBack(std::vector<QByteArray>& spent);
    // From the poster, with `into` empty: all that wait.
    void TakeSpares(std::vector<QByteArray>& into);

private:
    void Woken();
    void WriteWake();

    std::function<void()> FArrived;
    int FWake = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    const qsizetype FBound;
    mutable std::mutex FLock;
    std::condition_variable FTaken;
    std::deque<ReaderNews> FNews;
    qsizetype FBytes = 0; // of the news waiting
    bool FWoken = false;  // a wake-up is on its way for the news waiting
    bool FReleased = false;
    bool FPosterWaits = false;
    std::vector<QByteArray> FSpares;
};

} // namespace ostrel
