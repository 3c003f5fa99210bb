#pragma once

#include <QDate>

namespace ostrel {

// True when Value is the calendar day Basis; an invalid date is no day at all.
bool SameDay(const QDate& Value, const QDate& Basis);

} // namespace ostrel
