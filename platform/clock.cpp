#include "clock.h"

namespace ostrel {

QDateTime SystemClock::Now() const {
    return QDateTime::currentDateTime();
}

} // namespace ostrel
