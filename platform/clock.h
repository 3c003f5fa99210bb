#pragma once

#include <QDate>
#include <QDateTime>

#include <cstdint>

namespace ostrel {

// The one place the program asks for the time, so tests can set it and cross midnight.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    // The instant of Now(), ms since the epoch, without looking up the local zone (which
    // costs a look at the zone's file each time).
    virtual std::int64_t NowMs() const { return Now().toMSecsSinceEpoch(); }
    QDate Today() const { return Now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override;
    std::int64_t NowMs() const override;
};

// Today's date for a caller that asks often: the local zone is asked only when the clock
// is outside the day it last found, which is also how a clock set back is noticed.
class DayCache {
public:
    explicit DayCache(const Clock& clock) : FClock(clock) {}
    QDate Today();
    // For a change of the zone's rules: the next Today() asks the zone again.
    void Forget() { FEndsMs = FStartsMs; }

private:
    const Clock& FClock;
    QDate FDay;
    std::int64_t FStartsMs = 0; // the day's first instant
    std::int64_t FEndsMs = 0;   // the next day's first instant
};

} // namespace ostrel
