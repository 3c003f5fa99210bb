#include "clock.h"

namespace ostrel {

QDateTime SystemClock::Now() const {
    return QDateTime::currentDateTime();
}

std::int64_t SystemClock::NowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QDate DayCache::Today() {
    const std::int64_t nowMs = FClock.NowMs();
    if (nowMs >= FStartsMs && nowMs < FEndsMs)
        return FDay;
    const QDateTime now = FClock.Now();
    FDay = now.date();
    // Midnights in the clock's own zone, so that a day with a shift of the clocks is as long
    // as it is.
    QDateTime start = now;
    start.setTime(QTime(0, 0));
    const QDateTime end = start.addDays(1);
    const std::int64_t atMs = now.toMSecsSinceEpoch();
    // A midnight the zone skips may move a bound; a day that does not hold the instant is
    // not kept, and every call asks.
    if (start.isValid() && end.isValid() && start.toMSecsSinceEpoch() <= atMs &&
        atMs < end.toMSecsSinceEpoch() && end.date() != FDay) {
        FStartsMs = start.toMSecsSinceEpoch();
        FEndsMs = end.toMSecsSinceEpoch();
    } else {
        Forget();
    }
    return FDay;
}

} // namespace ostrel
