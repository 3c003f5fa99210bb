/*
 * Drains a queue of write requests into the port on a worker thread. Execute takes one message at
 * a time and hands its block to WriteBlock, which repeats partial writes and waits out pending
 * ones. The stop event ends both the wait for messages and the wait for the device. Most failures
 * also post a hangup request to the notify window, and however the loop ends, Execute purges the
 * port's output last.
 */
#include "write_thread.h"

#include "platform/local_memory.h"
#include "platform/message_window.h"
#include "platform/serial_device.h"
#include "platform/sync_event.h"
#include "serial/comm_messages.h"
#include "serial/debug_log.h"

#include <cerrno>
#include <system_error>

namespace ostrel {

namespace {

// Taking the block out of the message and dropping the result frees it. The queue gets this
// function too, for requests that Execute never takes out.
void ReleaseRequest(const ThreadMessage& message) {
    if (message.Msg == WM_COMM_WRITE)
        TakeFromMessage(message.LParam);
}

} // namespace

TWriteThread::TWriteThread(CommDevice& portHandle, const ManualResetEvent& stopEvent,
                           MessageWindow& notifyWindow)
    : FPortHandle(portHandle), FStopEvent(stopEvent), FNotifyWindow(notifyWindow),
      FQueue(ThreadMessageQueue::Create(ReleaseRequest)) {
    if (!FQueue)
        throw std::system_error(errno, std::generic_category(), "write queue");
}

void TWriteThread::Execute() {
    // The loop sits in a lambda so that each return in it still reaches the purge below.
    [&] {
        for (;;) {
            ThreadMessage message;
            if (FQueue->Peek(message)) {
                // The message has already left the queue here, so the queue can no longer release
                // it: a stop has to do that before returning.
                if (FStopEvent.IsSet()) {
                    ReleaseRequest(message);
                    return;
                }
                if (message.Msg != WM_COMM_WRITE) {
                    DebugLine(QStringLiteral("Unexpected message posted to Write thread: %1")
                                  .arg(message.Msg));
                    continue;
                }
                DebugLine(QStringLiteral("Writing to comm port"));
                // Owns the bytes until the end of this pass, so they outlive the whole write and
                // are freed on the early return as well.
                const LocalBlock block = TakeFromMessage(message.LParam);
                if (!WriteBlock(block.get(), std::uint32_t(message.WParam)))
                    return;
                continue;
            }
            // Reached only when Peek found nothing. 0 is the stop event; 1 goes back to Peek for
            // the new message.
            const int signalled = FQueue->Wait(FStopEvent);
            switch (signalled) {
            case WaitFailed:
                DebugSystemError(errno, "Write WAIT_FAILED: ");
                PostHangupRequest();
                return;
            case 0:
                return;
            case 1:
                break;
            default:
                DebugLine(QStringLiteral("Unexpected Wait return value %1").arg(signalled));
                PostHangupRequest();
                return;
            }
        }
    }();
    DebugLine(QStringLiteral("Write thread shutting down"));
    FPortHandle.PurgeComm(PURGE_TXABORT | PURGE_TXCLEAR);
}

// Returns true only when the whole block is written; false makes Execute end the thread. With a
// count of 100 and a first write of 60, the next pass writes 40 bytes from offset 60.
bool TWriteThread::WriteBlock(const char* block, std::uint32_t count) {
    std::uint32_t written = 0;
    std::uint32_t remaining = count;
    for (;;) {
        std::uint32_t done = 0;
        switch (FPortHandle.WriteFile(block + written, remaining, &done)) {
        case IoStart::Completed:
            break;
        case IoStart::Failed: {
            // When DebugIoFailure returns true, the thread ends without asking for a hangup.
            if (DebugIoFailure(errno, "Error to writing to CommFile"))
                return false;
            DebugLine(QStringLiteral("Closing TAPI"));
            PostHangupRequest();
            return false;
        }
        case IoStart::Pending: {
            const int signalled = FPortHandle.WaitForWriter(FStopEvent);
            if (signalled == WaitFailed) {
                DebugSystemError(errno, "Write WAIT_FAILED: ");
                PostHangupRequest();
                return false;
            }
            // A stop gives up the rest of the block; the purge in Execute follows.
            if (signalled == 0)
                return false;
            if (signalled != 1) {
                DebugLine(QStringLiteral("Unexpected Wait return value %1").arg(signalled));
                PostHangupRequest();
                return false;
            }
            if (!FPortHandle.GetWriteResult(&done)) {
                if (DebugIoFailure(errno, "Error writing to CommFile while waiting"))
                    return false;
                DebugLine(QStringLiteral("Closing TAPI"));
                PostHangupRequest();
                return false;
            }
            break;
        }
        }
        // The count is unsigned: without the cap, a larger `done` would wrap it round to a huge
        // remainder.
        remaining -= std::min(done, remaining);
        written += done;
        if (remaining == 0)
            return true;
    }
}

void TWriteThread::PostHangupRequest() {
    FNotifyWindow.Post(WM_COMM_HANGUP, 0, 0);
}

} // namespace ostrel
