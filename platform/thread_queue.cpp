/*
 * Joins a locked deque, which holds the messages, to an eventfd, which lets a sleeping worker
 * notice them. Post fills the deque and then raises the eventfd; the worker alternates Wait with
 * Peek, and the Peek that finds the deque empty resets the eventfd. Close hands leftovers to the
 * discard callback.
 */
#include "thread_queue.h"

#include "serial_device.h"
#include "sync_event.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

std::unique_ptr<ThreadMessageQueue> ThreadMessageQueue::Create(Discard discard) {
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake == -1)
        return nullptr;
    return std::make_unique<ThreadMessageQueue>(Key{}, wake, std::move(discard));
}

ThreadMessageQueue::ThreadMessageQueue(Key, int wakeDescriptor, Discard discard)
    : FWake(wakeDescriptor), FDiscard(std::move(discard)) {}

ThreadMessageQueue::~ThreadMessageQueue() {
    Close();
    ::close(FWake);
}

bool ThreadMessageQueue::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        const std::lock_guard guard(FLock);
        if (FClosed)
            return false;
        FMessages.push_back({msg, wParam, lParam});
    }
    const std::uint64_t one = 1;
    while (::write(FWake, &one, sizeof one) == -1 && errno == EINTR) {
    }
    return true;
}

bool ThreadMessageQueue::Peek(ThreadMessage& message) {
    const std::lock_guard guard(FLock);
    if (FMessages.empty()) {
        // Nothing left: let the next wait sleep until a new post.
        std::uint64_t count;
        // One read zeroes the counter however many posts raised it. Post writes after its push, so
        // a message pushed after this reset still wakes the worker. A message taken before its
        // post has written leaves a late wake: Wait may return 1 and Peek then find nothing.
        while (::read(FWake, &count, sizeof count) == -1 && errno == EINTR) {
        }
        return false;
    }
    message = FMessages.front();
    FMessages.pop_front();
    return true;
}

int ThreadMessageQueue::Wait(const ManualResetEvent& stop) {
    pollfd waiting[2] = {{stop.Descriptor(), POLLIN, 0}, {FWake, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(waiting, 2, -1);
        if (ready == -1) {
            if (errno == EINTR)
                continue;
            return WaitFailed;
        }
        // Checked first, so a stop wins over messages still queued.
        if (waiting[0].revents & POLLIN)
            return 0;
        if (waiting[1].revents & POLLIN)
            return 1;
        if ((waiting[0].revents | waiting[1].revents) & (POLLERR | POLLNVAL)) {
            errno = EBADF;
            return WaitFailed;
        }
    }
}

void ThreadMessageQueue::Close() {
    std::deque<ThreadMessage> left;
    {
        const std::lock_guard guard(FLock);
        FClosed = true;
        // Swapped out so that the callback runs without the lock and may itself call Post, which
        // then returns false. A second Close finds nothing left.
        left.swap(FMessages);
    }
    if (FDiscard) {
        for (const ThreadMessage& message : left)
            FDiscard(message);
    }
}

} // namespace ostrel
