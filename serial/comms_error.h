#pragma once

#include "errors/exception.h"
#include "ports/port_absence.h"

namespace ostrel {

// A serial port that cannot be opened or started; the message is shown to the user.
class ECommsError : public Exception {
public:
    explicit ECommsError(QString message, PortAbsence absence = PortAbsence::None)
        : Exception(std::move(message)), FAbsence(absence) {}

    // The device was missing or busy: it may open later.
    PortAbsence Absence() const noexcept { return FAbsence; }

private:
    PortAbsence FAbsence;
};

} // namespace ostrel
