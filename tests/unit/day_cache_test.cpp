#include "fakes/manual_clock.h"
#include "platform/clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Counts the look-ups of the local time, the costly call the cache saves.
class CountingClock final : public Clock {
public:
    explicit CountingClock(QDateTime now) : FClock(std::move(now)) {}
    QDateTime Now() const override {
        ++LocalLookups;
        return FClock.Now();
    }
    std::int64_t NowMs() const override { return FClock.Now().toMSecsSinceEpoch(); }
    void Set(const QDateTime& now) { FClock.Set(now); }
    mutable int LocalLookups = 0;

private:
    ManualClock FClock;
};

QDateTime At(const QTimeZone& zone, int day, int hour, int minute) {
    return QDateTime(QDate(2004, 3, day), QTime(hour, minute), zone);
}

// Every instant gets its own zone's date: across midnight, with the clock set back over
// midnight and within the day, and on the short day of a shift to summer time.
TEST(DayCacheTest, TodayFollowsTheClockAcrossMidnightsEitherWay) {
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    CountingClock clock(At(berlin, 5, 23, 59));
    DayCache today(clock);
    const struct {
        QDateTime Now;
        QDate Date;
    } steps[] = {
        {At(berlin, 5, 23, 59), QDate(2004, 3, 5)},
        {QDateTime(QDate(2004, 3, 6), QTime(0, 0), berlin), QDate(2004, 3, 6)},
        {At(berlin, 5, 23, 58), QDate(2004, 3, 5)}, // set back over midnight
        {At(berlin, 6, 12, 0), QDate(2004, 3, 6)},
        {At(berlin, 6, 0, 1), QDate(2004, 3, 6)}, // set back within the day
        {At(berlin, 4, 12, 0), QDate(2004, 3, 4)},
        // 28 March has 23 hours there: an hour after 23:00 is the next day's 00:00.
        {At(berlin, 28, 23, 30), QDate(2004, 3, 28)},
        {At(berlin, 28, 23, 30).addSecs(3600), QDate(2004, 3, 29)},
        {At(berlin, 31, 23, 59), QDate(2004, 3, 31)},
        {QDateTime(QDate(2004, 4, 1), QTime(0, 0), berlin), QDate(2004, 4, 1)},
    };
    for (const auto& step : steps) {
        clock.Set(step.Now);
        EXPECT_EQ(today.Today(), step.Date) << step.Now.toString(Qt::ISODate).toStdString();
    }
}

// Within a day the zone is not asked again; Forget() makes the next call ask.
TEST(DayCacheTest, AsksTheZoneOnlyForANewDayOrAfterForget) {
    CountingClock clock(QDateTime(QDate(2004, 3, 5), QTime(8, 0)));
    DayCache today(clock);
    EXPECT_EQ(today.Today(), QDate(2004, 3, 5));
    const int first = clock.LocalLookups;
    clock.Set(QDateTime(QDate(2004, 3, 5), QTime(20, 0)));
    EXPECT_EQ(today.Today(), QDate(2004, 3, 5));
    EXPECT_EQ(clock.LocalLookups, first);
    today.Forget();
    EXPECT_EQ(today.Today(), QDate(2004, 3, 5));
    EXPECT_GT(clock.LocalLookups, first);
}

} // namespace
} // namespace ostrel::test
