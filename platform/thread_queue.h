#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ostrel {

class ManualResetEvent;

struct ThreadMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
};

// The message queue of one worker thread: any thread posts, the worker takes messages in
// posting order and sleeps on the queue and its stop event together.
class ThreadMessageQueue {
public:
    using Discard = std::function<void(const ThreadMessage&)>;

    // Null when the system has no room for one; errno then tells why. `discard` receives
    // every message that is never taken, so whatever it carries can be released.
    static std::unique_ptr<ThreadMessageQueue> Create(Discard discard);
    ~ThreadMessageQueue();
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    // False once the queue is closed; the message then stays the sender's.
    bool Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    // Takes the oldest message, if there is one.
    bool Peek(ThreadMessage& message);
    // 0 when the stop event is set, 1 when a message waits, WaitFailed with errno.
    int Wait(const ManualResetEvent& stop);
    // Refuses later posts and discards what is still queued.
    void Close();

    struct Key {};
    ThreadMessageQueue(Key, int wakeDescriptor, Discard discard);

private:
    int FWake;
    Discard FDiscard;
    std::mutex FLock;
    std::deque<ThreadMessage> FMessages;
    bool FClosed = false;
};

} // namespace ostrel
