/*
 * Finds the device of a numbered port, preferring the PortDevice callback; an index out of range
 * gives empty text.
 */
#include "form_services.h"

#include "settings/setting_keys.h"

namespace ostrel {

QString PortDeviceInUse(const FormServices& services, int index) {
    if (index < 0 || index >= PortNameCount)
        return {};
    if (services.PortDevice)
        return services.PortDevice(PortName(index));
    return DefaultDevicePath(index);
}

} // namespace ostrel
