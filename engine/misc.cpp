/*
 * Compares calendar days, never matching two invalid dates, which QDate itself finds equal.
 */
#include "misc.h"

namespace ostrel {

bool SameDay(const QDate& Value, const QDate& Basis) {
    return Value.isValid() && Value == Basis;
}

} // namespace ostrel
