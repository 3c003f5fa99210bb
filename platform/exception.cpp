#include "exception.h"

#include <cstring>

namespace ostrel {

QString SystemErrorText(int error) {
    // strerror is not thread-safe; the GNU strerror_r returns the text it chose.
    char buffer[256] = {};
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

} // namespace ostrel
