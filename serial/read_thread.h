#pragma once

#include "ports/port_open_failure.h"
#include "ports/serial_device.h"
#include "serial/line_settings.h"
#include "serial/worker_thread.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

class QSerialPort;

namespace ostrel {

class ChunkMailbox;
class Clock;
class ManualResetEvent;

// The report a line error travels as, in the received data.
QByteArray CommEventReport(std::uint32_t errors);

// Owns the port for as long as it is open: opens it on its own thread, which then runs an
// event loop that reads it into chunks, reports line errors among them and sends what the
// owner queues. Everything it has read reaches the mailbox before the port's input is
// purged, also at a stop.
class TReadThread final : public TWorkerThread {
public:
    static constexpr qsizetype ReadBufferSize = 2048;
    static constexpr int QuietTimeMs = 250;
    // What one wake-up reads from the line at most, beyond what the library held.
    static constexpr qsizetype TakenPerWake = qsizetype(64) * 1024;

    struct Setup {
        QString DevicePath;
        LineSettings Line;
        const SerialDevices* Devices = nullptr; // gives the line-error counter
        const ostrel::Clock* Clock = nullptr;   // dates the chunks; none: the system's
    };

    TReadThread(Setup setup, const ManualResetEvent& stopEvent, ChunkMailbox& mailbox)
        : FSetup(std::move(setup)), FStopEvent(stopEvent), FMailbox(mailbox) {}
    ~TReadThread() override { Join(); }

    // After Start: waits until the thread has the port open and set. No text then; otherwise
    // the message for the user, and the thread has ended.
    PortOpenFailure WaitForOpen();
    // Queues bytes to be sent, from any thread; false when the thread takes no more.
    bool Send(QByteArray bytes);

protected:
    void Execute() override;

private:
    PortOpenFailure Open(QSerialPort& port);
    void Take(QSerialPort& port);
    void TakeFromLine(int descriptor);
    void AddToChunks(const char* bytes, qsizetype count, std::int64_t arrived);
    void StartChunk();
    void PostFullChunk();
    void EndLine();
    void CheckLineErrors();
    void SendQueued(QSerialPort& port);
    void SetTakesWrites(bool takes);
    std::int64_t NowMs() const;

    Setup FSetup;
    const ManualResetEvent& FStopEvent;
    ChunkMailbox& FMailbox;
    std::promise<PortOpenFailure> FOpened;
    std::future<PortOpenFailure> FOpenResult = FOpened.get_future();

    // The thread's own.
    QByteArray FPending;              // read, waiting for the line to go quiet or the chunk to fill
    std::int64_t FPendingArrived = 0; // when the first byte of FPending was read
    bool FLineOpen = false;           // the last chunk handed over was a full one
    std::vector<QByteArray> FSpares;  // emptied chunk buffers the owner gave back
    std::vector<char> FLineBytes = std::vector<char>(std::size_t(16) * 1024); // read from the line
    LineErrorCounter FCounter;
    LineErrorCounts FCounts;

    std::mutex FSendLock;
    QByteArrayList FOutbox;
    bool FTakesWrites = false;
    int FSendWake = -1;
};

} // namespace ostrel
