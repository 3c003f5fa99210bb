#pragma once

#include <chrono>
#include <future>
#include <thread>

namespace ostrel {

// A thread object that starts its body on request and can be waited for with a limit.
// Subclasses call Join() in their destructor, before their own members go away.
class TWorkerThread {
public:
    enum class Priority { AboveNormal, Highest };

    virtual ~TWorkerThread() { Join(); }
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Raises std::system_error when no thread can be made.
    void Start(Priority priority);
    // True once the body has returned.
    bool WaitFor(std::chrono::milliseconds limit) const;
    // Waits without limit; nothing when the thread never started.
    void Join();

protected:
    TWorkerThread() = default;
    virtual void Execute() = 0;

private:
    std::thread FThread;
    std::future<void> FEnded;
};

} // namespace ostrel
