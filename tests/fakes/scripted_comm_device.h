/*
 * Plays a serial device from queued steps and collects the bytes written to it. The reader leaves
 * its buffer and event mask through ReadFile and WaitCommEvent, which stay pending; WaitForReader
 * then plays one step and returns 1 for a line event, 2 for a read or 0 for stop. A write may be
 * split into a part done at once and a rest that GetWriteResult completes. The lock guards the
 * written bytes alone, so the other fields rely on being used by one thread at a time.
 */
#pragma once

#include "platform/serial_device.h"
#include "platform/sync_event.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>

namespace ostrel::test {

// A device that plays a script to the reader and keeps what the writer writes. The script is
// set before the threads start; after its last step the reader waits for its stop event.
class ScriptedCommDevice final : public CommDevice {
public:
    struct Step {
        enum Kind { Data, ReadFails, LineError } What;
        QByteArray Bytes;        // Data: what the read delivers (empty: the line hung up)
        int Error = 0;           // ReadFails: errno
        std::uint32_t Flags = 0; // LineError: CE_* flags
    };

    bool GetCommState(TDCB&) override { return true; }
    bool SetCommState(const TDCB&) override { return true; }
    bool SetCommTimeouts(const TCommTimeouts&) override { return true; }
    bool SetCommMask(std::uint32_t) override { return true; }
    bool PurgeComm(std::uint32_t) override { return true; }
    bool ClearCommError(std::uint32_t* errors) override {
        *errors = FFlags;
        // The flags are handed out once, so a second call reports no error until another LineError
        // step is played.
        FFlags = 0;
        return true;
    }

    IoStart ReadFile(char* buffer, std::uint32_t, std::uint32_t*) override {
        // Only the address is kept and GetReadResult fills it later, so the buffer must live until
        // then and be large enough for the step's bytes.
        FBuffer = buffer;
        return IoStart::Pending;
    }
    bool GetReadResult(std::uint32_t* count) override {
        if (FReadError != 0) {
            errno = FReadError;
            return false;
        }
        std::memcpy(FBuffer, FReadBytes.constData(), std::size_t(FReadBytes.size()));
        *count = std::uint32_t(FReadBytes.size());
        return true;
    }
    IoStart WaitCommEvent(std::uint32_t* mask) override {
        FMask = mask;
        return IoStart::Pending;
    }
    bool GetCommEventResult() override { return true; }

    int WaitForReader(const ManualResetEvent& stop) override {
        // Stop is tested before the script, so it wins even when steps are left.
        if (stop.IsSet())
            return 0;
        if (Script.empty()) {
            pollfd waiting{stop.Descriptor(), POLLIN, 0};
            // A signal can end poll early with EINTR, which must not be taken for the stop event,
            // so the wait starts again.
            while (::poll(&waiting, 1, -1) == -1 && errno == EINTR) {
            }
            return 0;
        }
        const Step step = Script.front();
        Script.pop_front();
        switch (step.What) {
        case Step::LineError:
            // The mask is written through the pointer from WaitCommEvent, so that call must come
            // before this step is played.
            FFlags = step.Flags;
            *FMask = EV_ERR;
            return 1;
        case Step::ReadFails:
            FReadError = step.Error;
            return 2;
        case Step::Data:
            FReadError = 0;
            FReadBytes = step.Bytes;
            return 2;
        }
        return WaitFailed;
    }

    IoStart WriteFile(const char* data, std::uint32_t size, std::uint32_t* done) override {
        if (WriteError != 0) {
            errno = WriteError;
            return IoStart::Failed;
        }
        const std::uint32_t now = std::min(size, MaxPerWrite);
        Keep(data, now);
        FFirstSize = now;
        // Points into the caller's data, which must stay valid until GetWriteResult. With
        // MaxPerWrite 4 and a size of 10, 4 bytes are kept now, and GetWriteResult keeps the other
        // 6 and reports 4 + 6 = 10.
        FRest = data + now;
        FRestSize = size - now;
        *done = now;
        // What is left is written while the writer waits, as a pending write completes.
        return FRestSize == 0 ? IoStart::Completed : IoStart::Pending;
    }
    int WaitForWriter(const ManualResetEvent& stop) override { return stop.IsSet() ? 0 : 1; }
    bool GetWriteResult(std::uint32_t* done) override {
        Keep(FRest, FRestSize);
        *done = FFirstSize + FRestSize;
        return true;
    }

    QByteArray Written() const {
        const std::lock_guard guard(FLock);
        return FWritten;
    }

    std::deque<Step> Script;
    std::uint32_t MaxPerWrite = 1u << 30;
    int WriteError = 0;

private:
    void Keep(const char* data, std::uint32_t size) {
        const std::lock_guard guard(FLock);
        FWritten.append(data, qsizetype(size));
    }

    char* FBuffer = nullptr;
    std::uint32_t* FMask = nullptr;
    std::uint32_t FFlags = 0;
    QByteArray FReadBytes;
    int FReadError = 0;
    std::uint32_t FFirstSize = 0;
    const char* FRest = nullptr;
    std::uint32_t FRestSize = 0;
    mutable std::mutex FLock;
    QByteArray FWritten;
};

} // namespace ostrel::test
