#pragma once

#include <QDate>
#include <QDateTime>

namespace ostrel {

// A point in time as a count of days since 30 December 1899, the time of day as the
// fraction. Kept because day arithmetic (SameDay) is defined on it.
using TDateTime = double;

TDateTime DateTimeValue(const QDateTime& value);
TDateTime DateValue(const QDate& date); // time part 0
QDateTime FromDateTimeValue(TDateTime value);

} // namespace ostrel
