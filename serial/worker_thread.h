#pragma once

#include <chrono>
#include <future>
#include <memory>

class QThread;

namespace ostrel {

// A thread object that starts its body on request and can be waited for with a limit. The
// body runs on a Qt thread, so that it may run an event loop of its own.
// Subclasses call Join() in their destructor, before their own members go away.
class TWorkerThread {
public:
    // The reader is the one thread started, and always ahead of the user interface.
    enum class Priority { Highest };

    virtual ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Raises std::system_error when no thread can be made.
    void Start(Priority priority);
    // True once the body has returned.
    bool WaitFor(std::chrono::milliseconds limit) const;
    // Waits without limit; nothing when the thread never started.
    void Join();

protected:
    TWorkerThread();
    virtual void Execute() = 0;

private:
    std::unique_ptr<QThread> FThread;
    // Set by the body as its last step: the end is seen through our own lock, not Qt's.
    std::future<void> FEnded;
};

} // namespace ostrel
