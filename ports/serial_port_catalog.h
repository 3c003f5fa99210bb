#pragma once

#include <QList>
#include <QString>

namespace ostrel {

// A serial port the machine has, as the settings dialog offers it.
struct SerialPortEntry {
    QString Path;         // what to open: a stable /dev/serial/by-id link where there is one
    QString Name;         // the kernel's name, as "ttyUSB0"
    QString Description;  // the product, as the device reports it; may be empty
    QString Manufacturer; // may be empty
};

// "ttyUSB0 — FT232R USB UART (FTDI)": the name, then what is known of the device.
QString PortCaption(const SerialPortEntry& entry);

// The ports present now. An empty list is an answer, not an error: a machine may have none.
class SerialPortCatalog {
public:
    virtual ~SerialPortCatalog() = default;
    virtual QList<SerialPortEntry> Ports() const = 0;
};

// The ports Qt Serial Port finds (through udev).
class QtSerialPortCatalog final : public SerialPortCatalog {
public:
    explicit QtSerialPortCatalog(QString byIdFolder = QStringLiteral("/dev/serial/by-id"));
    QList<SerialPortEntry> Ports() const override;

private:
    QString FByIdFolder;
};

// The link in `byIdFolder` that leads to `device`, else `device` itself. A USB adapter gets
// another ttyUSB number when it is plugged in again; its by-id name stays.
QString StableDevicePath(const QString& device, const QString& byIdFolder);

} // namespace ostrel
