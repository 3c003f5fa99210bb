#include "date_time.h"

#include <cmath>
#include <limits>

namespace ostrel {

namespace {

constexpr qint64 MsecsPerDay = 24LL * 60 * 60 * 1000;

// Millions of years: far beyond any real date, well inside what QDate can hold.
constexpr double MaxDays = 1e9;

QDate Epoch() {
    return QDate(1899, 12, 30);
}

TDateTime Compose(const QDate& date, qint64 msecs) {
    if (!date.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    const auto days = static_cast<double>(Epoch().daysTo(date));
    const double fraction = static_cast<double>(msecs) / MsecsPerDay;
    // Before day 0 the time of day still counts away from zero.
    return days < 0 ? days - fraction : days + fraction;
}

} // namespace

TDateTime DateTimeValue(const QDateTime& value) {
    if (!value.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // The fields as the QDateTime holds them: the clock's wall time, not a converted one.
    return Compose(value.date(), value.time().msecsSinceStartOfDay());
}

TDateTime DateValue(const QDate& date) {
    return Compose(date, 0);
}

QDateTime FromDateTimeValue(TDateTime value) {
    if (!std::isfinite(value) || std::fabs(value) > MaxDays)
        return {};
    const double days = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - days) * MsecsPerDay);
    QDate date = Epoch().addDays(static_cast<qint64>(days));
    // Rounding up to the next millisecond may reach midnight of the following day.
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        date = date.addDays(1);
    }
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

} // namespace ostrel
