#pragma once

#include "serial/comm_types.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace ostrel {

// Why the reader handed a chunk over, which tells the owner where its line ends.
enum class TChunkEnd : std::uint8_t {
    Quiet,  // the line went quiet (or the port closed): the chunk ends its line
    Full,   // the chunk reached its size while bytes kept coming: the line goes on
    Report, // a line-error report, a line of its own
};

// `Buffer` holds `BufferLength` received bytes and one zero byte after them; it is valid
// only during the call. A Quiet chunk may be empty: the line that the Full chunks before it
// left open has gone quiet. `ArrivedMs`: when the chunk's first byte was read, in ms since
// the epoch; 0 where that is not known.
using TReceiveDataEvent = std::function<void(const void* Buffer, std::uint16_t BufferLength,
                                             TChunkEnd End, std::int64_t ArrivedMs)>;
using TNotifyEvent = std::function<void()>;
// Around a run of chunks handed over together: the owner may keep its writes for the end.
enum class TDelivery : std::uint8_t { Begins, Ends };
using TDeliveryEvent = std::function<void(TDelivery Phase)>;

// A serial port as its owner sees it: the line settings read at the next open, the open
// and close, and the two events fired on the main thread.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // True when the port is open and its threads run; false when it could not start.
    // Raises ECommsError with the reason for every other failure.
    virtual bool OpenPort() = 0;
    // Stops whatever runs and closes the port; nothing when it is closed.
    virtual void ClosePort() = 0;
    // Fires the events for everything the threads handed over and the owner has not had yet.
    virtual void DeliverPending() {}
    // The device the open port was opened on; empty while closed, or where it is not known.
    virtual QString OpenedDevice() const { return {}; }

    TCommPort CommPort() const { return FCommPort; }
    void SetCommPort(TCommPort value) { FCommPort = value; }
    TBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudRate value) { FBaudRate = value; }
    // A rate in baud outside the list, which wins over BaudRate when above 0.
    std::int32_t CustomBaudRate() const { return FCustomBaudRate; }
    void SetCustomBaudRate(std::int32_t value) { FCustomBaudRate = value; }
    TParity Parity() const { return FParity; }
    void SetParity(TParity value) { FParity = value; }
    TDataBits DataBits() const { return FDataBits; }
    void SetDataBits(TDataBits value) { FDataBits = value; }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits value) { FStopBits = value; }
    TFlowControl FlowControl() const { return FFlowControl; }
    void SetFlowControl(TFlowControl value) { FFlowControl = value; }

    void SetOnReceiveData(TReceiveDataEvent handler) { FOnReceiveData = std::move(handler); }
    void SetOnRequestHangup(TNotifyEvent handler) { FOnRequestHangup = std::move(handler); }
    // Fired before and after each run of OnReceiveData calls; runs may nest.
    void SetOnDelivery(TDeliveryEvent handler) { FOnDelivery = std::move(handler); }

protected:
    void FireReceiveData(const void* buffer, std::uint16_t length, TChunkEnd end,
                         std::int64_t arrivedMs = 0) const {
        if (FOnReceiveData)
            FOnReceiveData(buffer, length, end, arrivedMs);
    }
    void FireRequestHangup() const {
        if (FOnRequestHangup)
            FOnRequestHangup();
    }
    void FireDelivery(TDelivery phase) const {
        if (FOnDelivery)
            FOnDelivery(phase);
    }

private:
    TCommPort FCommPort = TCommPort::Com1;
    TBaudRate FBaudRate = TBaudRate::____110;
    std::int32_t FCustomBaudRate = 0;
    TParity FParity = TParity::None;
    TDataBits FDataBits = TDataBits::_4;
    TStopBits FStopBits = TStopBits::_1;
    TFlowControl FFlowControl = TFlowControl::None;
    TReceiveDataEvent FOnReceiveData;
    TNotifyEvent FOnRequestHangup;
    TDeliveryEvent FOnDelivery;
};

} // namespace ostrel
