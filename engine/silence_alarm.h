#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel {

class Clock;

// How a silent-line alarm ended.
enum class TSilenceEnd {
    DataBack, // a byte came again
    Ended,    // the recording was paused or stopped, or the alarm was switched off
};

// Watches for a line that brings nothing: once recording has had no byte for the set
// minutes, it raises the alarm once, and ends it with the next byte or when recording
// pauses or stops. It keeps no timer of its own: Tick() compares the clock with the last
// byte, so the owner's timer (or a test) decides how often it looks.
class TSilenceAlarm {
public:
    using TAlarmEvent = std::function<void(const QDateTime& since)>;
    using TEndEvent =
        std::function<void(const QDateTime& since, const QDateTime& until, TSilenceEnd how)>;

    explicit TSilenceAlarm(const Clock& clock) : FClock(clock) {}

    // 0 or less switches the alarm off (and ends one that is raised).
    void SetMinutes(int minutes);
    int Minutes() const { return FMinutes; }
    // Recording started or resumed: the silence counts from now.
    void Arm();
    // Recording paused or stopped: nothing counts, a raised alarm ends.
    void Disarm();
    bool Armed() const { return FLastDataMs.has_value(); }
    // A byte came: a raised alarm ends, the silence counts again from now.
    void DataArrived();
    // Raises the alarm when the silence has lasted the set minutes.
    void Tick();
    // How long until Tick() would raise the alarm if no byte comes (0 when it is due);
    // nothing while there is nothing to wait for (off, not armed, or raised already).
    std::optional<std::int64_t> MsUntilDue() const;

    // Since when the line is silent while the alarm is raised.
    const std::optional<QDateTime>& RaisedSince() const { return FRaisedSince; }

    void SetOnAlarm(TAlarmEvent handler) { FOnAlarm = std::move(handler); }
    void SetOnEnd(TEndEvent handler) { FOnEnd = std::move(handler); }

private:
    void End(TSilenceEnd how);

    const Clock& FClock;
    int FMinutes = 0;
    std::optional<std::int64_t> FLastDataMs; // since the epoch, set while armed
    std::optional<QDateTime> FRaisedSince;
    TAlarmEvent FOnAlarm;
    TEndEvent FOnEnd;
};

} // namespace ostrel
