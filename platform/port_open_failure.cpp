/*
 * Formats a failed open as a fixed line, then device and reason.
 */
#include "port_open_failure.h"

#include "platform/exception.h"

namespace ostrel {

QString PortOpenFailureText(const QString& device, int error) {
    return QStringLiteral("Error opening com port\n%1: %2").arg(device, SystemErrorText(error));
}

} // namespace ostrel
