#pragma once

#include "platform/clock.h"

namespace ostrel::test {

// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime now = QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9)))
        : FNow(std::move(now)) {}
    QDateTime Now() const override { return FNow; }
    void Set(const QDateTime& now) { FNow = now; }
    void AddSeconds(qint64 seconds) { FNow = FNow.addSecs(seconds); }

private:
    QDateTime FNow;
};

} // namespace ostrel::test
