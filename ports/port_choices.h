#pragma once

#include <QCoreApplication>
#include <QSerialPort>
#include <QString>

#include <array>
#include <cstdint>

namespace ostrel {

// One entry of a port list: what it stands for and how it reads. A list's position is what
// the settings file stores and what the line settings' ordinals mean, so the order is fixed.
struct TPortChoice {
    std::int32_t Value; // the rate, or the serial library's value; -1 where this system has none
    const char* Label;  // UTF-8; words among them are marked for translation
};

// The label as the user reads it, in the language of the run. Lists are stored by position,
// so a translated label changes nothing that is kept.
inline QString PortChoiceLabel(const TPortChoice& choice) {
    return QCoreApplication::translate("PortChoices", choice.Label);
}

inline constexpr std::array<TPortChoice, 4> PortNumberChoices = {{
    {0, "COM1"},
    {1, "COM2"},
    {2, "COM3"},
    {3, "COM4"},
}};

inline constexpr std::array<TPortChoice, 18> BaudRateChoices = {{
    {110, "110"},
    {300, "300"},
    {600, "600"},
    {1200, "1200"},
    {2400, "2400"},
    {4800, "4800"},
    {9600, "9600"},
    {14400, "14400"},
    {19200, "19200"},
    {38400, "38400"},
    {56000, "56000"},
    {128000, "128000"},
    {256000, "256000"},
    // Added after the classic table, so that stored indices keep their meaning.
    {57600, "57600"},
    {115200, "115200"},
    {230400, "230400"},
    {460800, "460800"},
    {921600, "921600"},
}};

inline constexpr std::array<TPortChoice, 5> DataBitChoices = {{
    {-1, "4"}, // no line driver of this system sends 4-bit characters
    {QSerialPort::Data5, "5"},
    {QSerialPort::Data6, "6"},
    {QSerialPort::Data7, "7"},
    {QSerialPort::Data8, "8"},
}};

inline constexpr std::array<TPortChoice, 5> ParityChoices = {{
    {QSerialPort::NoParity, QT_TRANSLATE_NOOP("PortChoices", "Нет")},
    {QSerialPort::OddParity, QT_TRANSLATE_NOOP("PortChoices", "Нечёт")},
    {QSerialPort::EvenParity, QT_TRANSLATE_NOOP("PortChoices", "Чёт")},
    {QSerialPort::MarkParity, QT_TRANSLATE_NOOP("PortChoices", "Маркер (1)")},
    {QSerialPort::SpaceParity, QT_TRANSLATE_NOOP("PortChoices", "Пробел (0)")},
}};

inline constexpr std::array<TPortChoice, 3> StopBitChoices = {{
    {QSerialPort::OneStop, "1"},
    {-1, "1.5"}, // termios has no way to ask for it; the library would send one instead
    {QSerialPort::TwoStop, "2"},
}};

inline constexpr std::array<TPortChoice, 3> FlowControlChoices = {{
    {QSerialPort::NoFlowControl, QT_TRANSLATE_NOOP("PortChoices", "Нет")},
    {QSerialPort::HardwareControl, "RTS/CTS"},
    {QSerialPort::SoftwareControl, "XON/XOFF"},
}};

} // namespace ostrel
