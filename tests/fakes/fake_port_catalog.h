#pragma once

#include "ports/serial_port_catalog.h"

namespace ostrel::test {

// The ports a test says the machine has; counts how often they were asked for.
class FakePortCatalog final : public SerialPortCatalog {
public:
    QList<SerialPortEntry> Ports() const override {
        ++Reads;
        return Listed;
    }

    QList<SerialPortEntry> Listed;
    mutable int Reads = 0;
};

} // namespace ostrel::test
