#pragma once

#include "platform/local_memory.h"
#include "serial/worker_thread.h"

#include <QByteArray>

#include <cstdint>

namespace ostrel {

class CommDevice;
class ManualResetEvent;
class MessageWindow;

// The report a line error travels as, in the received data.
QByteArray CommEventReport(std::uint32_t errors);

// Receives from the open port: one read and one line-error wait are outstanding at all
// times; each completed read goes to the component's window as a data block of its own.
class TReadThread final : public TWorkerThread {
public:
    static constexpr std::uint32_t ReadBufferSize = 2048;

    TReadThread(CommDevice& portHandle, const ManualResetEvent& stopEvent,
                MessageWindow& notifyWindow)
        : FPortHandle(portHandle), FStopEvent(stopEvent), FNotifyWindow(notifyWindow) {}
    ~TReadThread() override { Join(); }

protected:
    void Execute() override;

private:
    bool SetupReadEvent();
    bool HandleReadEvent();
    bool PostReceivedData(const char* buffer, std::uint32_t count);
    bool SetupCommEvent();
    bool HandleCommEvent(bool overlapped);
    bool PostDataBlock(LocalBlock block, std::uint32_t count);
    void PostHangupRequest();
    // Keeps errno of the call that failed, for the diagnostic written after it.
    bool Fail();

    CommDevice& FPortHandle;
    const ManualResetEvent& FStopEvent;
    MessageWindow& FNotifyWindow;

    char FBuffer[ReadBufferSize] = {};
    std::uint32_t FByteCount = 0;
    std::uint32_t FEventMask = 0;
    int FLastError = 0;
};

} // namespace ostrel
