#include "worker_thread.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Ahead of the user interface; without the right to raise it the thread runs as it is.
void RaisePriority(TWorkerThread::Priority priority) {
    const int steps = priority == TWorkerThread::Priority::Highest ? 2 : 1;
    const int tid = ::gettid();
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(tid));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(tid), current - steps);
}

} // namespace

void TWorkerThread::Start(Priority priority) {
    std::promise<void> ended;
    FEnded = ended.get_future();
    FThread = std::thread([this, priority, ended = std::move(ended)]() mutable {
        RaisePriority(priority);
        Execute();
        ended.set_value_at_thread_exit();
    });
}

bool TWorkerThread::WaitFor(std::chrono::milliseconds limit) const {
    return !FEnded.valid() || FEnded.wait_for(limit) == std::future_status::ready;
}

void TWorkerThread::Join() {
    if (FThread.joinable())
        FThread.join();
}

} // namespace ostrel
