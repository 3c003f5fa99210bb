#include "exception.h"

#include <cstring>

namespace ostrel {

QString SystemErrorText(int error) {
    // strerror is not thread-safe; the GNU strerror_r returns the text it chose.
    char buffer[256] = {};
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

QString ErrorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace ostrel
