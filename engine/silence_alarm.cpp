#include "silence_alarm.h"

#include "platform/clock.h"

namespace ostrel {

void TSilenceAlarm::SetMinutes(int minutes) {
    FMinutes = minutes > 0 ? minutes : 0;
    if (FMinutes == 0)
        End(TSilenceEnd::Ended);
    else
        Tick();
}

void TSilenceAlarm::Arm() {
    if (!FLastData)
        FLastData = FClock.Now();
}

void TSilenceAlarm::Disarm() {
    End(TSilenceEnd::Ended);
    FLastData.reset();
}

void TSilenceAlarm::DataArrived() {
    if (!FLastData)
        return;
    End(TSilenceEnd::DataBack);
    FLastData = FClock.Now();
}

void TSilenceAlarm::Tick() {
    if (FMinutes == 0 || !FLastData || FRaisedSince)
        return;
    // A clock set back makes the silence look shorter, never negative: it simply waits.
    if (FLastData->secsTo(FClock.Now()) < qint64(FMinutes) * 60)
        return;
    FRaisedSince = *FLastData;
    if (FOnAlarm)
        FOnAlarm(*FRaisedSince);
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
