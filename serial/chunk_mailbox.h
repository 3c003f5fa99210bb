#pragma once

#include "serial/serial_port.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace ostrel {

// What the reader hands the owner, in the order it happened.
struct ReaderNews {
    enum Kind { Chunk, Hangup } What = Chunk;
    QByteArray Bytes;
    TChunkEnd End = TChunkEnd::Quiet;
};

// Carries the reader's news to the thread that made the mailbox. The news travel under our
// own lock; a counter descriptor, watched by that thread's loop, only wakes it, once for
// everything that came since it last took the news.
class ChunkMailbox {
public:
    // `arrived` runs on the making thread's loop when news wait. Raises std::system_error
    // when the system has no descriptor left.
    explicit ChunkMailbox(std::function<void()> arrived);
    ~ChunkMailbox();
    ChunkMailbox(const ChunkMailbox&) = delete;
    ChunkMailbox& operator=(const ChunkMailbox&) = delete;

    // From any thread; never blocks on the receiving thread.
    void Post(ReaderNews news);
    // Everything posted so far, oldest first.
    std::deque<ReaderNews> TakeAll();

private:
    void Woken();

    std::function<void()> FArrived;
    int FWake = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::mutex FLock;
    std::deque<ReaderNews> FNews;
};

} // namespace ostrel
