#pragma once

#include "serial/comm_types.h"

#include <QString>

#include <cstdint>

class QSerialPort;

namespace ostrel {

// The line settings an open asks for, by their list indices (values outside a list may
// come from a hand-edited settings file).
struct LineSettings {
    TBaudRate BaudRate = TBaudRate::____110;
    TDataBits DataBits = TDataBits::_4;
    TParity Parity = TParity::None;
    TStopBits StopBits = TStopBits::_1;
    TFlowControl FlowControl = TFlowControl::None;
    std::int32_t CustomRate = 0; // in baud; above 0 it stands for BaudRate
};

// Applies the settings to the open `port` and reads them back from the driver. Empty when
// the line runs as asked; otherwise the first setting that it does not run with, worded for
// the user ("стоповые биты: 1.5").
QString ApplyLineSettings(QSerialPort& port, const LineSettings& settings);

// What the user is told when the port at `device` refuses `setting`.
QString RefusedSettingText(const QString& device, const QString& setting);

} // namespace ostrel
