/*
 * Runs a subclass's Execute on a QThread and signals its end through a promise. Start sets up
 * both, WaitFor polls the future with a limit, and Join waits for future and thread before
 * releasing the thread.
 */
#include "worker_thread.h"

#include "platform/termination_signals.h"

#include <QThread>

#include <cerrno>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Ahead of the user interface; without the right to raise it the thread runs as it is.
void RaisePriority(TWorkerThread::Priority) {
    const int steps = 2;
    const int tid = ::gettid();
    // A nice value of -1 is a valid result, so only errno tells a failure. Lower runs sooner: 0
    // becomes -2.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(tid));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(tid), current - steps);
}

} // namespace

TWorkerThread::TWorkerThread() = default;

TWorkerThread::~TWorkerThread() {
    Join();
}

void TWorkerThread::Start(Priority priority) {
    std::promise<void> ended;
    FEnded = ended.get_future();
    FThread.reset(QThread::create([this, priority, ended = std::move(ended)]() mutable {
        RaisePriority(priority);
        Execute();
        ended.set_value();
    }));
    {
        const TerminationSignalsHeld held;
        FThread->start();
    }
    // Dropping both members keeps a later Join from waiting on a body that never ran.
    if (!FThread->isRunning() && !FThread->isFinished()) {
        FThread.reset();
        FEnded = {};
        throw std::system_error(EAGAIN, std::generic_category(), "thread");
    }
}

bool TWorkerThread::WaitFor(std::chrono::milliseconds limit) const {
    return !FEnded.valid() || FEnded.wait_for(limit) == std::future_status::ready;
}

void TWorkerThread::Join() {
    if (!FThread)
        return;
    FEnded.wait();
    FThread->wait();
    FThread.reset();
}

} // namespace ostrel
