#pragma once

#include "platform/local_memory.h"
#include "serial/serial_port.h"

#include <cstdint>
#include <memory>

namespace ostrel {

class CommDevice;
class ManualResetEvent;
class QtMessageWindow;
class SerialDevices;
class TReadThread;
class TWriteThread;
struct WindowMessage;

// Owns one serial port: opens it with the five line settings, runs a reader and a writer
// thread on it and fires the events on the thread that made the component.
class TKestComm32 final : public SerialPort {
public:
    static constexpr int ThreadStopLimitMs = 10000;

    explicit TKestComm32(SerialDevices& devices);
    // Closes the port first: its threads must not outlive the window they post to.
    ~TKestComm32() override;
    TKestComm32(const TKestComm32&) = delete;
    TKestComm32& operator=(const TKestComm32&) = delete;

    bool OpenPort() override;
    void ClosePort() override;
    void DeliverPending() override;
    bool IsOpen() const { return FPortHandle != nullptr; }

    // Queues `count` bytes of `block` for the writer thread. False when no writer takes
    // requests; the block is released either way once it has been written or refused.
    bool SendBlock(LocalBlock block, std::uint32_t count);

private:
    void NotifyWndProc(const WindowMessage& message);
    void StopReader();
    void StopWriter();

    SerialDevices& FDevices;
    std::unique_ptr<QtMessageWindow> FNotifyWindow;
    std::unique_ptr<CommDevice> FPortHandle;
    std::unique_ptr<ManualResetEvent> FStopEvent;
    std::unique_ptr<TReadThread> FReader;
    std::unique_ptr<TWriteThread> FWriter;
};

} // namespace ostrel
