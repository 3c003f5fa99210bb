#include "kest_comm32.h"

#include "platform/message_window.h"
#include "platform/serial_device.h"
#include "platform/sync_event.h"
#include "serial/comm_messages.h"
#include "serial/comms_error.h"
#include "serial/debug_log.h"
#include "serial/read_thread.h"
#include "serial/write_thread.h"

#include <QString>

#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace ostrel {

namespace {

constexpr std::array<std::uint32_t, 18> BaudRates = {110,    300,   600,    1200,   2400,   4800,
                                                     9600,   14400, 19200,  38400,  56000,  128000,
                                                     256000, 57600, 115200, 230400, 460800, 921600};
constexpr std::array<std::uint8_t, 5> ByteSizes = {4, 5, 6, 7, 8};

QString DeviceName(TCommPort port) {
    const auto index = std::uint8_t(port);
    return index < 4 ? QStringLiteral("COM%1").arg(index + 1) : QString();
}

void ReleaseDataBlock(const WindowMessage& message) {
    if (message.Msg == WM_COMM_DATA)
        TakeFromMessage(message.LParam);
}

} // namespace

TKestComm32::TKestComm32(SerialDevices& devices) : FDevices(devices) {
    SetCommPort(TCommPort::Com1);
    SetDebugFileName(qEnvironmentVariable("OSTREL_DEBUG_FILE"));
    FNotifyWindow = std::make_unique<QtMessageWindow>(
        [this](const WindowMessage& message) { NotifyWndProc(message); }, ReleaseDataBlock);
}

TKestComm32::~TKestComm32() {
    ClosePort();
}

bool TKestComm32::OpenPort() {
    if (FPortHandle)
        throw ECommsError(QStringLiteral("Already have a comm file open"));

    SerialDevices::OpenError openError = SerialDevices::OpenError::None;
    std::unique_ptr<CommDevice> device = FDevices.Open(DeviceName(CommPort()), &openError);
    if (!device) {
        if (openError == SerialDevices::OpenError::NotACommDevice)
            throw ECommsError(QStringLiteral("File handle is not a comm handle. "));
        throw ECommsError(QStringLiteral("Error opening com port"));
    }
    FPortHandle = std::move(device);

    // A read waits as long as it takes for its first byte, then ends after 250 ms of quiet.
    TDCB dcb;
    FPortHandle->GetCommState(dcb);
    TCommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = 250;
    FPortHandle->SetCommTimeouts(timeouts);
    // Settings outside the tables keep what the driver had; a setting the driver refuses
    // leaves the port as it was, and the open still goes on.
    if (const auto rate = std::size_t(BaudRate()); rate < BaudRates.size())
        dcb.BaudRate = BaudRates[rate];
    if (const auto bits = std::size_t(DataBits()); bits < ByteSizes.size())
        dcb.ByteSize = ByteSizes[bits];
    dcb.Parity = std::uint8_t(Parity());
    dcb.StopBits = std::uint8_t(StopBits());
    FPortHandle->SetCommState(dcb);

    FStopEvent = ManualResetEvent::Create();
    if (!FStopEvent) {
        DebugSystemError(errno, "Unable to CreateEvent: ");
        FPortHandle.reset();
        return false;
    }

    try {
        FReader = std::make_unique<TReadThread>(*FPortHandle, *FStopEvent, *FNotifyWindow);
        FReader->Start(TWorkerThread::Priority::Highest);
    } catch (const std::system_error& error) {
        FReader.reset();
        DebugSystemError(error.code().value(), "Unable to create Read thread");
        throw ECommsError(QStringLiteral("Unable to create Read thread"));
    }
    try {
        FWriter = std::make_unique<TWriteThread>(*FPortHandle, *FStopEvent, *FNotifyWindow);
        FWriter->Start(TWorkerThread::Priority::AboveNormal);
    } catch (const std::system_error& error) {
        FWriter.reset();
        DebugSystemError(error.code().value(), "Unable to create Write thread");
        throw ECommsError(QStringLiteral("Unable to create Write thread"));
    }
    return true;
}

void TKestComm32::ClosePort() {
    if (!FPortHandle)
        return;
    DebugLine(QStringLiteral("Stopping the Comm"));
    StopReader();
    StopWriter();
    FStopEvent.reset();
    FPortHandle.reset();
}

void TKestComm32::StopReader() {
    if (!FReader)
        return;
    DebugLine(QStringLiteral("Closing Read Thread "));
    // The stop signal goes first, so the woken thread sees it rather than an aborted read.
    FStopEvent->Set();
    FPortHandle->PurgeComm(PURGE_RXABORT | PURGE_RXCLEAR);
    if (!FReader->WaitFor(std::chrono::milliseconds(ThreadStopLimitMs)))
        DebugLine(QStringLiteral("Read thread not exiting.  Terminating it."));
    // A thread cannot be killed safely; freeing the object waits until it has ended.
    FReader.reset();
}

void TKestComm32::StopWriter() {
    if (!FWriter)
        return;
    DebugLine(QStringLiteral("Closing Write Thread"));
    FStopEvent->Set();
    FPortHandle->PurgeComm(PURGE_TXABORT | PURGE_TXCLEAR);
    if (!FWriter->WaitFor(std::chrono::milliseconds(ThreadStopLimitMs)))
        DebugLine(QStringLiteral("Write thread not exiting.  Terminating it."));
    FWriter.reset();
}

void TKestComm32::DeliverPending() {
    FNotifyWindow->DeliverAll();
}

bool TKestComm32::SendBlock(LocalBlock block, std::uint32_t count) {
    if (!FWriter)
        return false;
    const std::intptr_t lParam = ReleaseIntoMessage(std::move(block));
    if (FWriter->Queue().Post(WM_COMM_WRITE, count, lParam))
        return true;
    TakeFromMessage(lParam);
    return false;
}

void TKestComm32::NotifyWndProc(const WindowMessage& message) {
    switch (message.Msg) {
    case WM_COMM_DATA: {
        // Released when the handler returns, also when it raises.
        const LocalBlock block = TakeFromMessage(message.LParam);
        FireReceiveData(block.get(), std::uint16_t(message.WParam & 0xFFFF));
        break;
    }
    case WM_COMM_HANGUP:
        FireRequestHangup();
        break;
    default:
        break;
    }
}

} // namespace ostrel
