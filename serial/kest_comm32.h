#pragma once

#include "serial/chunk_mailbox.h"
#include "serial/serial_port.h"

#include <QByteArray>

#include <deque>
#include <memory>

namespace ostrel {

class Clock;
class ManualResetEvent;
class SerialDevices;
class TReadThread;

// Owns one serial port: opens it with the line settings on a reader thread of its own and
// fires the events on the thread that made the component.
class TKestComm32 final : public SerialPort {
public:
    static constexpr int ThreadStopLimitMs = 10000;

    // `bound`: the received bytes that may wait for the owner before the reader waits too.
    // `clock` dates the chunks on the reader's thread, so it must be safe to ask from there;
    // the system's time when none is given.
    explicit TKestComm32(SerialDevices& devices, qsizetype bound = ChunkMailbox::DefaultBound,
                         const Clock* clock = nullptr);
    // Closes the port first: its thread must not outlive the mailbox it posts to.
    ~TKestComm32() override;
    TKestComm32(const TKestComm32&) = delete;
    TKestComm32& operator=(const TKestComm32&) = delete;

    bool OpenPort() override;
    // Everything the reader had read, also the chunk still waiting for quiet, is handed
    // over (DeliverPending, or the loop soon) before the port's input is purged.
    void ClosePort() override;
    void DeliverPending() override;
    // What one delivery takes at most while chunks keep coming: its text waits in the
    // owner's memory until the delivery ends, and the rest waits within the mailbox's bound.
    static constexpr qsizetype DeliveryBytes = qsizetype(1) << 20;
    bool IsOpen() const { return FReader != nullptr; }
    QString OpenedDevice() const override { return FOpenedDevice; }
    // The reader waits for the owner to take what it has read.
    bool ReaderWaits() const { return FMailbox->PosterWaits(); }

    // Queues bytes for the port, sent in order after what was queued before. False when
    // the port is not open or its thread has given up.
    bool SendBlock(QByteArray bytes);

private:
    // One delivery of at most `most` bytes of chunks; the bytes it took.
    qsizetype Deliver(qsizetype most);

    SerialDevices& FDevices;
    const Clock* FClock;
    std::unique_ptr<ChunkMailbox> FMailbox;
    std::unique_ptr<ManualResetEvent> FStopEvent;
    std::unique_ptr<TReadThread> FReader;
    std::deque<ReaderNews> FTaken;
    QString FOpenedDevice;
};

} // namespace ostrel
