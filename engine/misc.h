#pragma once

#include "platform/date_time.h"

namespace ostrel {

// True when Value lies within the calendar day of Basis.
bool SameDay(TDateTime Value, TDateTime Basis);

} // namespace ostrel
