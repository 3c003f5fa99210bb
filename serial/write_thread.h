#pragma once

#include "platform/thread_queue.h"
#include "serial/worker_thread.h"

#include <cstdint>
#include <memory>

namespace ostrel {

class CommDevice;
class ManualResetEvent;
class MessageWindow;

// Sends to the open port: takes write requests from its queue in posting order and writes
// each one completely.
class TWriteThread final : public TWorkerThread {
public:
    // Raises std::system_error when its queue cannot be made.
    TWriteThread(CommDevice& portHandle, const ManualResetEvent& stopEvent,
                 MessageWindow& notifyWindow);
    ~TWriteThread() override { Join(); }

    // WM_COMM_WRITE requests: wParam the count, lParam a LocalBlock given up by the sender.
    // Requests still queued when the thread ends are released unwritten.
    ThreadMessageQueue& Queue() { return *FQueue; }

protected:
    void Execute() override;

private:
    bool WriteBlock(const char* block, std::uint32_t count);
    void PostHangupRequest();

    CommDevice& FPortHandle;
    const ManualResetEvent& FStopEvent;
    MessageWindow& FNotifyWindow;
    std::unique_ptr<ThreadMessageQueue> FQueue;
};

} // namespace ostrel
