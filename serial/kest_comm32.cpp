#include "kest_comm32.h"

#include "platform/sync_event.h"
#include "ports/serial_device.h"
#include "serial/chunk_mailbox.h"
#include "serial/comms_error.h"
#include "serial/debug_log.h"
#include "serial/read_thread.h"

#include <QScopeGuard>
#include <QString>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace ostrel {

namespace {

QString DeviceName(TCommPort port) {
    const auto index = std::uint8_t(port);
    return index < 4 ? QStringLiteral("COM%1").arg(index + 1) : QString();
}

} // namespace

TKestComm32::TKestComm32(SerialDevices& devices, qsizetype bound, const Clock* clock)
    : FDevices(devices), FClock(clock),
      FMailbox(std::make_unique<ChunkMailbox>([this] { Deliver(DeliveryBytes); }, bound)) {
    SetCommPort(TCommPort::Com1);
    SetDebugFileName(qEnvironmentVariable("OSTREL_DEBUG_FILE"));
}

TKestComm32::~TKestComm32() {
    ClosePort();
}

bool TKestComm32::OpenPort() {
    if (FReader)
        throw ECommsError(QStringLiteral("Already have a comm file open"));

    FStopEvent = ManualResetEvent::Create();
    if (!FStopEvent) {
        DebugSystemError(errno, "Unable to CreateEvent: ");
        return false;
    }
    TReadThread::Setup setup;
    const QString device = FDevices.DevicePath(DeviceName(CommPort()));
    setup.DevicePath = device;
    setup.Line = {BaudRate(), DataBits(), Parity(), StopBits(), FlowControl(), CustomBaudRate()};
    setup.Devices = &FDevices;
    setup.Clock = FClock;
    FMailbox->Hold();
    auto reader = std::make_unique<TReadThread>(std::move(setup), *FStopEvent, *FMailbox);
    try {
        reader->Start(TWorkerThread::Priority::Highest);
    } catch (const std::system_error& error) {
        DebugSystemError(error.code().value(), "Unable to create Read thread");
        FStopEvent.reset();
        throw ECommsError(QStringLiteral("Unable to create Read thread"));
    }
    // The thread opens the port itself, so that the port lives and dies on one thread.
    if (const PortOpenFailure failure = reader->WaitForOpen(); !failure.Text.isEmpty()) {
        reader.reset();
        FStopEvent.reset();
        throw ECommsError(failure.Text, failure.Absence);
    }
    FReader = std::move(reader);
    FOpenedDevice = device;
    return true;
}

void TKestComm32::ClosePort() {
    if (!FReader)
        return;
    DebugLine(QStringLiteral("Stopping the Comm"));
    DebugLine(QStringLiteral("Closing Read Thread "));
    // The reader hands over what it holds, then purges and closes the port itself.
    FStopEvent->Set();
    // A reader waiting for us at the bound would never see the stop.
    FMailbox->Release();
    if (!FReader->WaitFor(std::chrono::milliseconds(ThreadStopLimitMs)))
        DebugLine(QStringLiteral("Read thread not exiting.  Waiting for it."));
    // A thread cannot be killed safely; freeing the object waits until it has ended.
    FReader.reset();
    FStopEvent.reset();
    FOpenedDevice.clear();
}

void TKestComm32::DeliverPending() {
    // What waits now; what the reader posts meanwhile is for the loop.
    qsizetype waiting = FMailbox->Waiting();
    do {
        const qsizetype taken = Deliver(DeliveryBytes);
        if (taken == 0 && FTaken.empty())
            break;
        waiting -= taken;
    } while (waiting > 0);
}

qsizetype TKestComm32::Deliver(qsizetype most) {
    qsizetype taken = 0;
    for (ReaderNews& news : FMailbox->TakeUpTo(most)) {
        taken += news.Bytes.size();
        FTaken.push_back(std::move(news));
    }
    if (FTaken.empty())
        return 0;
    // The owner writes what the whole run brought at once; also when a handler raises.
    FireDelivery(TDelivery::Begins);
    const auto ended = qScopeGuard([this] { FireDelivery(TDelivery::Ends); });
    // One at a time from our own queue: a handler that raises leaves the rest for the next
    // call, and one that delivers again goes on in order.
    std::vector<QByteArray> spent;
    const auto giveBack = qScopeGuard([&] { FMailbox->GiveBack(spent); });
    while (!FTaken.empty()) {
        ReaderNews news = std::move(FTaken.front());
        FTaken.pop_front();
        if (news.What == ReaderNews::Hangup) {
            FireRequestHangup();
            continue;
        }
        // The zero byte after the bytes is the block's own; QByteArray keeps one there.
        FireReceiveData(news.Bytes.constData(), std::uint16_t(news.Bytes.size()), news.End,
                        news.ArrivedMs);
        // Only a chunk's whole buffer is worth keeping, and one the handler does not share.
        if (news.Bytes.capacity() >= TReadThread::ReadBufferSize && news.Bytes.isDetached())
            spent.push_back(std::move(news.Bytes));
    }
    return taken;
}

bool TKestComm32::SendBlock(QByteArray bytes) {
    return FReader && FReader->Send(std::move(bytes));
}

} // namespace ostrel
