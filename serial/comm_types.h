#pragma once

#include <cstdint>

namespace ostrel {

// Line settings. The ordinals are what the settings dialog's lists and the settings file
// hold, so their order is fixed; values outside an enumeration may still be stored.
enum class TCommPort : std::uint8_t { Com1, Com2, Com3, Com4 };

enum class TBaudRate : std::uint8_t {
    ____110,
    ____300,
    ____600,
    ___1200,
    ___2400,
    ___4800,
    ___9600,
    __14400,
    __19200,
    __38400,
    __56000,
    _128000,
    _256000,
    // Added later, after the classic table, so that stored indices keep their meaning.
    __57600,
    _115200,
    _230400,
    _460800,
    _921600,
};

enum class TDataBits : std::uint8_t { _4, _5, _6, _7, _8 };

enum class TParity : std::uint8_t { None, Odd, Even, Mark, Space };

enum class TStopBits : std::uint8_t { _1, _1_5, _2 };

enum class TFlowControl : std::uint8_t { None, RtsCts, XonXoff };

} // namespace ostrel
