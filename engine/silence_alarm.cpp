#include "silence_alarm.h"

#include "platform/clock.h"

#include <algorithm>

namespace ostrel {

void TSilenceAlarm::SetMinutes(int minutes) {
    FMinutes = minutes > 0 ? minutes : 0;
    if (FMinutes == 0)
        End(TSilenceEnd::Ended);
    else
        Tick();
}

void TSilenceAlarm::Arm() {
    if (!FLastDataMs)
        FLastDataMs = FClock.NowMs();
}

void TSilenceAlarm::Disarm() {
    End(TSilenceEnd::Ended);
    FLastDataMs.reset();
}

void TSilenceAlarm::DataArrived() {
    if (!FLastDataMs)
        return;
    End(TSilenceEnd::DataBack);
    // Every chunk comes here: the instant only, the local time is made when it is shown.
    FLastDataMs = FClock.NowMs();
}

void TSilenceAlarm::Tick() {
    if (FMinutes == 0 || !FLastDataMs || FRaisedSince)
        return;
    // A clock set back makes the silence look shorter, never negative: it simply waits.
    if (FClock.NowMs() - *FLastDataMs < std::int64_t(FMinutes) * 60 * 1000)
        return;
    FRaisedSince = QDateTime::fromMSecsSinceEpoch(*FLastDataMs);
    if (FOnAlarm)
        FOnAlarm(*FRaisedSince);
}

std::optional<std::int64_t> TSilenceAlarm::MsUntilDue() const {
    if (FMinutes == 0 || !FLastDataMs || FRaisedSince)
        return std::nullopt;
    const std::int64_t silent = FClock.NowMs() - *FLastDataMs;
    return std::max<std::int64_t>(0, std::int64_t(FMinutes) * 60 * 1000 - silent);
}

void TSilenceAlarm::End(TSilenceEnd how) {
    if (!FRaisedSince)
        return;
    const QDateTime since = *FRaisedSince;
    FRaisedSince.reset();
    if (FOnEnd)
        FOnEnd(since, FClock.Now(), how);
}

} // namespace ostrel
