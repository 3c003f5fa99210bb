#include "misc.h"

#include <cmath>

namespace ostrel {

bool SameDay(TDateTime Value, TDateTime Basis) {
    const double day = std::trunc(Basis);
    return day <= Value && Value < day + 1;
}

} // namespace ostrel
