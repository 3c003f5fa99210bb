#include "read_thread.h"

#include "platform/message_window.h"
#include "platform/serial_device.h"
#include "platform/sync_event.h"
#include "serial/comm_messages.h"
#include "serial/debug_log.h"

#include <cerrno>
#include <cstring>

namespace ostrel {

namespace {

constexpr std::uint32_t UnknownErrorBits = 0xFFFFFFF1;

} // namespace

QByteArray CommEventReport(std::uint32_t errors) {
    QByteArray list;
    const auto add = [&list](const char* entry) {
        if (!list.isEmpty())
            list += " and ";
        list += entry;
    };
    if (errors == 0)
        add("NULL Error");
    if (errors & CE_FRAME)
        add("CE_FRAME");
    if (errors & CE_OVERRUN)
        add("CE_OVERRUN");
    if (errors & CE_RXPARITY)
        add("CE_RXPARITY");
    if (errors & UnknownErrorBits)
        add("EV_ERR Unknown EvtMask");
    return "Comm Event: " + list + ", EvtMask = " + QByteArray::number(errors);
}

void TReadThread::Execute() {
    // The device keeps the read and the line-error wait itself, so there are no completion
    // events to make here.
    [&] {
        if (!FPortHandle.SetCommMask(EV_ERR)) {
            Fail();
            DebugSystemError(FLastError, "Unable to SetCommMask: ");
            PostHangupRequest();
            return;
        }
        if (!SetupCommEvent()) {
            DebugSystemError(FLastError, "Unable to SetupCommEvent1: ");
            PostHangupRequest();
            return;
        }
        if (!SetupReadEvent()) {
            DebugSystemError(FLastError, "Unable to SetupReadEvent: ");
            PostHangupRequest();
            return;
        }
        for (;;) {
            // The lowest ready index comes first: the stop signal before any completion, a
            // line error before a read that completed with it.
            const int signalled = FPortHandle.WaitForReader(FStopEvent);
            switch (signalled) {
            case WaitFailed:
                Fail();
                DebugSystemError(FLastError, "Read WAIT_FAILED: ");
                PostHangupRequest();
                return;
            case 0:
                OutputDebugString("Time to Exit");
                return;
            case 1:
                if (!HandleCommEvent(true)) {
                    PostHangupRequest();
                    DebugSystemError(FLastError, "Unable HandleCommEvent: ");
                    return;
                }
                if (!SetupCommEvent()) {
                    PostHangupRequest();
                    DebugSystemError(FLastError, "Unable to SetupCommEvent2: ");
                    return;
                }
                break;
            case 2:
                if (!HandleReadEvent()) {
                    PostHangupRequest();
                    DebugSystemError(FLastError, "Unable to HandleReadEvent: ");
                    return;
                }
                if (!SetupReadEvent()) {
                    PostHangupRequest();
                    return;
                }
                break;
            default:
                DebugLine(QStringLiteral("Unexpected Wait return value %1").arg(signalled));
                PostHangupRequest();
                return;
            }
        }
    }();
    DebugLine(QStringLiteral("Read thread shutting down"));
    FPortHandle.PurgeComm(PURGE_RXABORT | PURGE_RXCLEAR);
}

bool TReadThread::SetupReadEvent() {
    for (;;) {
        if (FStopEvent.IsSet()) {
            FLastError = 0;
            return false;
        }
        switch (FPortHandle.ReadFile(FBuffer, ReadBufferSize, &FByteCount)) {
        case IoStart::Completed:
            DebugLine(QStringLiteral("Data waiting for ReadFile: "));
            if (!PostReceivedData(FBuffer, FByteCount))
                return false;
            continue;
        case IoStart::Pending:
            DebugLine(QStringLiteral("Waiting for data from comm connection."));
            return true;
        case IoStart::Failed:
            Fail();
            if (!DebugIoFailure(FLastError, "Unexpected ReadFile error: "))
                PostHangupRequest();
            return false;
        }
    }
}

bool TReadThread::HandleReadEvent() {
    if (FPortHandle.GetReadResult(&FByteCount))
        return PostReceivedData(FBuffer, FByteCount);
    Fail();
    if (!DebugIoFailure(FLastError, "Unexpected GetOverlappedResult Read Error: "))
        PostHangupRequest();
    return false;
}

bool TReadThread::PostReceivedData(const char* buffer, std::uint32_t count) {
    // A read that ends without a byte means the line has hung up.
    if (count == 0) {
        FLastError = 0;
        return false;
    }
    // Once the stop is asked for, the input is purged behind it: a read finished now may hold
    // bytes from after that gap, and going out would put a hole into the log.
    if (FStopEvent.IsSet()) {
        FLastError = 0;
        return false;
    }
    DebugLine(QStringLiteral("Got something from Comm port!!!"));
    LocalBlock block = LocalAlloc(count + 1);
    if (!block) {
        FLastError = ENOMEM;
        DebugSystemError(ENOMEM, "LocalAlloc: ");
        return false;
    }
    std::memcpy(block.get(), buffer, count);
    return PostDataBlock(std::move(block), count);
}

bool TReadThread::SetupCommEvent() {
    for (;;) {
        if (FStopEvent.IsSet()) {
            FLastError = 0;
            return false;
        }
        switch (FPortHandle.WaitCommEvent(&FEventMask)) {
        case IoStart::Completed:
            DebugLine(QStringLiteral("Event (Error) waiting before WaitCommEvent."));
            if (!HandleCommEvent(false))
                return false;
            continue;
        case IoStart::Pending:
            DebugLine(QStringLiteral("Waiting for a CommEvent (Error) to occur."));
            return true;
        case IoStart::Failed:
            Fail();
            DebugIoFailure(FLastError, "Unexpected WaitCommEvent error: ");
            return false;
        }
    }
}

bool TReadThread::HandleCommEvent(bool overlapped) {
    constexpr std::size_t ReportBlockSize = 256;
    LocalBlock block = LocalAlloc(ReportBlockSize);
    if (!block) {
        FLastError = ENOMEM;
        DebugSystemError(ENOMEM, "LocalAlloc: ");
        return false;
    }
    if (overlapped && !FPortHandle.GetCommEventResult()) {
        Fail();
        DebugIoFailure(FLastError, "Unexpected GetOverlappedResult for WaitCommEvent: ");
        return false;
    }
    if (!(FEventMask & EV_ERR)) {
        FLastError = 0;
        DebugLine(QStringLiteral("Unexpected comm event %1").arg(FEventMask));
        return false;
    }
    std::uint32_t errors = 0;
    if (!FPortHandle.ClearCommError(&errors)) {
        Fail();
        DebugIoFailure(FLastError, "ClearCommError: ");
        return false;
    }
    const QByteArray report = CommEventReport(errors);
    // The longest report is far below the block's size; the zero after it is already there.
    std::memcpy(block.get(), report.constData(), std::size_t(report.size()));
    PostDataBlock(std::move(block), std::uint32_t(report.size()));
    return true;
}

bool TReadThread::PostDataBlock(LocalBlock block, std::uint32_t count) {
    FNotifyWindow.Post(WM_COMM_DATA, count, ReleaseIntoMessage(std::move(block)));
    return true;
}

void TReadThread::PostHangupRequest() {
    FNotifyWindow.Post(WM_COMM_HANGUP, 0, 0);
}

bool TReadThread::Fail() {
    FLastError = errno;
    return false;
}

} // namespace ostrel
