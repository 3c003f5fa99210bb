/*
 * Turns stored list indices into serial line parameters, sets them on an open port and checks them
 * against what the driver reports. ApplyLineSettings resolves the indices first, so an unusable
 * one is refused before the port is touched, then calls the setters, and last compares the request
 * with a termios readback. The first setting to fail at any stage ends the work, and its text is
 * the result; an empty string means success. RefusedSettingText puts that text into a message
 * naming the device.
 */
#include "line_settings.h"

#include "ports/port_choices.h"
#include "ports/serial_speed.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <termios.h>

namespace ostrel {

namespace {

// An entry with a negative Value can be listed but not applied, so it yields nothing, like an
// index past the end. The bounds test must come first, since it guards the array access.
template <std::size_t N>
std::optional<TPortChoice> ChoiceAt(const std::array<TPortChoice, N>& choices, std::uint8_t index) {
    if (index >= N || choices[index].Value < 0)
        return std::nullopt;
    return choices[index];
}

// Unlike ChoiceAt, this still names an entry with a negative Value, so a refusal can say what was
// asked for. An index of 200 in a shorter list reads "№200".
template <std::size_t N>
QString NameAt(const std::array<TPortChoice, N>& choices, std::uint8_t index) {
    return index < N ? PortChoiceLabel(choices[index])
                     : QCoreApplication::translate("LineSettings", "№%1").arg(int(index));
}

// The lookup of `what` happens at run time, so callers mark their literals with QT_TRANSLATE_NOOP
// for the translation tools to find.
QString Setting(const char* what, const QString& value) {
    return QCoreApplication::translate("LineSettings", what) + QStringLiteral(": ") + value;
}

// What the driver runs with, read from the line itself rather than from the library.
struct Readback {
    QSerialPort::DataBits DataBits;
    QSerialPort::Parity Parity;
    QSerialPort::StopBits StopBits;
    QSerialPort::FlowControl FlowControl;
    std::uint32_t Rate;
};

std::optional<Readback> ReadBack(int descriptor) {
    termios line{};
    if (::tcgetattr(descriptor, &line) != 0)
        return std::nullopt;
    Readback got{};
    switch (line.c_cflag & CSIZE) {
    case CS5:
        got.DataBits = QSerialPort::Data5;
        break;
    case CS6:
        got.DataBits = QSerialPort::Data6;
        break;
    case CS7:
        got.DataBits = QSerialPort::Data7;
        break;
    // CSIZE has only CS8 left here.
    default:
        got.DataBits = QSerialPort::Data8;
        break;
    }
    // PARODD changes meaning with CMSPAR: odd or even without it, mark or space with it. Without
    // PARENB neither bit counts.
    if (!(line.c_cflag & PARENB))
        got.Parity = QSerialPort::NoParity;
    else if (line.c_cflag & CMSPAR)
        got.Parity = (line.c_cflag & PARODD) ? QSerialPort::MarkParity : QSerialPort::SpaceParity;
    else
        got.Parity = (line.c_cflag & PARODD) ? QSerialPort::OddParity : QSerialPort::EvenParity;
    // One bit cannot express 1.5 stop bits, so such a request never matches the readback.
    got.StopBits = (line.c_cflag & CSTOPB) ? QSerialPort::TwoStop : QSerialPort::OneStop;
    if (line.c_cflag & CRTSCTS)
        got.FlowControl = QSerialPort::HardwareControl;
    else if (line.c_iflag & (IXON | IXOFF))
        got.FlowControl = QSerialPort::SoftwareControl;
    else
        got.FlowControl = QSerialPort::NoFlowControl;
    if (GetBaudRate(descriptor, &got.Rate) != 0)
        return std::nullopt;
    return got;
}

// Drivers may report the rate their divisor gives; within 3% the line still works.
bool CloseEnough(std::int32_t asked, std::uint32_t got) {
    // Asked 115200 and got 117647: 2447 * 100 = 244700 is within 345600, so it passes; 111111
    // differs by 4089 and fails. The 64-bit casts keep the difference signed and the products from
    // overflowing.
    return std::llabs(std::int64_t(asked) - std::int64_t(got)) * 100 <= std::int64_t(asked) * 3;
}

} // namespace

QString ApplyLineSettings(QSerialPort& port, const LineSettings& settings) {
    const bool typedRate = settings.CustomRate > 0;
    // The texts are built up front because each can be returned from the index check, the setter
    // or the readback.
    const QString rate =
        Setting(QT_TRANSLATE_NOOP("LineSettings", "скорость"),
                // A typed rate is named with its key, to be found in the file.
                typedRate ? QStringLiteral("%1 ([Port] cmbPortSpeed_Text)").arg(settings.CustomRate)
                          : NameAt(BaudRateChoices, std::uint8_t(settings.BaudRate)));
    const QString dataBits = Setting(QT_TRANSLATE_NOOP("LineSettings", "биты данных"),
                                     NameAt(DataBitChoices, std::uint8_t(settings.DataBits)));
    const QString parity = Setting(QT_TRANSLATE_NOOP("LineSettings", "чётность"),
                                   NameAt(ParityChoices, std::uint8_t(settings.Parity)));
    const QString stopBits = Setting(QT_TRANSLATE_NOOP("LineSettings", "стоповые биты"),
                                     NameAt(StopBitChoices, std::uint8_t(settings.StopBits)));
    const QString flow = Setting(QT_TRANSLATE_NOOP("LineSettings", "управление потоком"),
                                 NameAt(FlowControlChoices, std::uint8_t(settings.FlowControl)));

    const std::optional<TPortChoice> dataChoice =
        ChoiceAt(DataBitChoices, std::uint8_t(settings.DataBits));
    const std::optional<TPortChoice> parityChoice =
        ChoiceAt(ParityChoices, std::uint8_t(settings.Parity));
    const std::optional<TPortChoice> stopChoice =
        ChoiceAt(StopBitChoices, std::uint8_t(settings.StopBits));
    const std::optional<TPortChoice> flowChoice =
        ChoiceAt(FlowControlChoices, std::uint8_t(settings.FlowControl));
    // A typed rate skips the list; its label stays empty because the text for the user is already
    // in `rate`.
    const std::optional<TPortChoice> rateChoice =
        typedRate ? TPortChoice{settings.CustomRate, ""}
                  : ChoiceAt(BaudRateChoices, std::uint8_t(settings.BaudRate));
    if (!rateChoice)
        return rate;
    if (!dataChoice)
        return dataBits;
    if (!parityChoice)
        return parity;
    if (!stopChoice)
        return stopBits;
    if (!flowChoice)
        return flow;

    // A refusal from here on leaves the earlier changes on the port; TReadThread::Open closes it
    // in that case.
    if (!port.setDataBits(QSerialPort::DataBits(dataChoice->Value)))
        return dataBits;
    if (!port.setParity(QSerialPort::Parity(parityChoice->Value)))
        return parity;
    if (!port.setStopBits(QSerialPort::StopBits(stopChoice->Value)))
        return stopBits;
    if (!port.setFlowControl(QSerialPort::FlowControl(flowChoice->Value)))
        return flow;
    // Any rate: the library asks for rates outside the classic table by number.
    if (!port.setBaudRate(rateChoice->Value))
        return rate;

    // A driver may keep what it cannot do without saying so (a pseudo-terminal stays at
    // 8 bits without parity); only the settings read back tell.
    const std::optional<Readback> got = ReadBack(int(port.handle()));
    // A failed readback points at no particular setting, so the rate's text stands for it.
    if (!got)
        return rate;
    // The choice values are QSerialPort's enumerator numbers, so they compare directly; only the
    // rate gets a tolerance.
    if (got->DataBits != dataChoice->Value)
        return dataBits;
    if (got->Parity != parityChoice->Value)
        return parity;
    if (got->StopBits != stopChoice->Value)
        return stopBits;
    if (got->FlowControl != flowChoice->Value)
        return flow;
    if (!CloseEnough(rateChoice->Value, got->Rate))
        return rate;
    return {};
}

QString RefusedSettingText(const QString& device, const QString& setting) {
    // Both arguments go in with one call, so a "%2" inside the device path is not taken for a
    // placeholder.
    return QCoreApplication::translate("LineSettings", "Порт %1 не принимает настройку «%2»")
        .arg(device, setting);
}

} // namespace ostrel
