#pragma once

#include "serial/comms_error.h"
#include "serial/serial_port.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace ostrel::test {

// A port that opens, refuses or fails on demand and delivers what the test hands it.
class FakeCommPort final : public SerialPort {
public:
    // Raises: a failure that waiting does not mend (a permission, no port at the path);
    // Missing and Busy: a device that is not there or that another program holds.
    enum class OpenOutcome { Opens, ReturnsFalse, Raises, Missing, Busy };

    bool OpenPort() override {
        ++Opens;
        switch (NextOpen) {
        case OpenOutcome::Opens:
            IsOpen = true;
            return true;
        case OpenOutcome::ReturnsFalse:
            return false;
        case OpenOutcome::Raises:
            throw ECommsError(QStringLiteral("Error opening com port"));
        case OpenOutcome::Missing:
            throw ECommsError(QStringLiteral("Error opening com port\nmissing"),
                              PortAbsence::Missing);
        case OpenOutcome::Busy:
            throw ECommsError(QStringLiteral("Error opening com port\nbusy"), PortAbsence::Busy);
        }
        return false;
    }

    void ClosePort() override {
        ++Closes;
        IsOpen = false;
    }

    // As the component delivers a chunk: the bytes followed by one zero byte.
    void Deliver(const QByteArray& bytes, TChunkEnd end = TChunkEnd::Quiet,
                 std::int64_t arrivedMs = 0) const {
        const QByteArray block = bytes + '\0';
        FireReceiveData(block.constData(), std::uint16_t(bytes.size()), end, arrivedMs);
    }

    void RequestHangup() const { FireRequestHangup(); }

    // Chunks the reader took in but the owner has not had yet.
    void DeliverPending() override {
        for (const QByteArray& chunk : std::exchange(Pending, {}))
            Deliver(chunk);
        if (std::exchange(PendingHangup, false))
            RequestHangup();
    }
    QByteArrayList Pending;
    bool PendingHangup = false;

    OpenOutcome NextOpen = OpenOutcome::Opens;
    bool IsOpen = false;
    int Opens = 0;
    int Closes = 0;
};

// Makes fake ports for an engine; `newest` is kept on the last one made.
inline std::function<std::unique_ptr<SerialPort>()> FakePortMaker(FakeCommPort*& newest) {
    return [&newest] {
        auto created = std::make_unique<FakeCommPort>();
        newest = created.get();
        return created;
    };
}

} // namespace ostrel::test
