#pragma once

#include "ports/port_absence.h"
#include "ports/port_probe.h"

#include <QString>

namespace ostrel {

// Why the serial device `device` could not be opened, for the user in the language of the run, with
// the system's reason and what to do about it. `error` is the errno of the failed open, or
// EWOULDBLOCK when another program holds the device's exclusive lock.
QString PortOpenFailureText(const QString& device, int error);

// The same from facts gathered already (ProbePort), for callers that have their own.
QString PortOpenFailureText(const QString& device, int error, const PortFacts& facts);

// A failed open as the user is told of it, and whether waiting may mend it.
struct PortOpenFailure {
    QString Text; // empty: the port opened
    PortAbsence Absence = PortAbsence::None;
};
PortOpenFailure DescribePortOpenFailure(const QString& device, int error);
PortOpenFailure DescribePortOpenFailure(const QString& device, int error, const PortFacts& facts);

} // namespace ostrel
