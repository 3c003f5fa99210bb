/*
 * Gathers the serial ports present and words them for display. Ports asks Qt for the list, has
 * StableDevicePath swap each device node for a lasting link, and sorts the entries by name;
 * PortCaption then turns one entry into a line of text.
 */
#include "serial_port_catalog.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace ostrel {

QString PortCaption(const SerialPortEntry& entry) {
    const QString name = entry.Name.isEmpty() ? entry.Path : entry.Name;
    const QString description = entry.Description.trimmed();
    const QString maker = entry.Manufacturer.trimmed();
    if (description.isEmpty() && maker.isEmpty())
        return name;
    // A maker the description already names, in whatever case, is not repeated: "FTDI Adapter" by
    // "ftdi" stays without brackets.
    if (maker.isEmpty() || description.contains(maker, Qt::CaseInsensitive))
        return name + QStringLiteral(" — ") + description;
    if (description.isEmpty())
        return name + QStringLiteral(" — ") + maker;
    return name + QStringLiteral(" — ") + description + QStringLiteral(" (") + maker + u')';
}

QString StableDevicePath(const QString& device, const QString& byIdFolder) {
    // Resolved once, then compared with each link's own resolved target; empty when the device
    // does not exist, and the path goes back unchanged.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return device;
    const QFileInfoList links =
        QDir(byIdFolder)
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        if (link.isSymLink() && link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return device;
}

QtSerialPortCatalog::QtSerialPortCatalog(QString byIdFolder) : FByIdFolder(std::move(byIdFolder)) {}

QList<SerialPortEntry> QtSerialPortCatalog::Ports() const {
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.append({StableDevicePath(info.systemLocation(), FByIdFolder), info.portName(),
                      info.description(), info.manufacturer()});
    }
    // Plain string order, so "ttyUSB10" comes before "ttyUSB2".
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.Name < b.Name; });
    return ports;
}

} // namespace ostrel
