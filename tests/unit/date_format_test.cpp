#include "platform/date_format.h"
#include "platform/date_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace ostrel {
namespace {

// A Friday.
QDateTime Fixed() {
    return QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9));
}

struct FormatCase {
    const char* format; // UTF-8
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << '"' << c.format << '"';
}

class FixedDateFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FixedDateFormat, ProducesExpectedText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), Fixed()).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FixedDateFormat,
    ::testing::Values(
        // Each code on its own.
        FormatCase{"d", "5"}, FormatCase{"dd", "05"}, FormatCase{"ddd", "Пт"},
        FormatCase{"dddd", "пятница"}, FormatCase{"m", "3"}, FormatCase{"mm", "03"},
        FormatCase{"mmm", "мар"}, FormatCase{"mmmm", "марта"}, FormatCase{"y", "04"},
        FormatCase{"yy", "04"}, FormatCase{"yyy", "2004"}, FormatCase{"yyyy", "2004"},
        FormatCase{"h", "14"}, FormatCase{"hh", "14"}, FormatCase{"n", "5"}, FormatCase{"nn", "05"},
        FormatCase{"s", "9"}, FormatCase{"ss", "09"}, FormatCase{":", ":"}, FormatCase{"/", "."},
        // Longer runs split after the longest code.
        FormatCase{"ddddd", "пятница5"}, FormatCase{"mmmmmm", "марта03"},
        FormatCase{"yyyyy", "200404"}, FormatCase{"hhh", "1414"}, FormatCase{"sss", "099"},
        // "mm" is the month even next to a time.
        FormatCase{"hh:mm", "14:03"},
        // The program's own formats.
        FormatCase{"dd.mm.yyyy", "05.03.2004"}, FormatCase{"d mmmm yyyy года", "5 марта 2004 года"},
        FormatCase{"hh:nn:ss", "14:05:09"}, FormatCase{"hh часов nn минут", "14 часов 05 минут"},
        FormatCase{"d mmmm yyyy года, dddd", "5 марта 2004 года, пятница"},
        // Log file names.
        FormatCase{"ddmmyyyy", "05032004"}, FormatCase{"yyyymmdd", "20040305"},
        FormatCase{"mmddyyyy", "03052004"}, FormatCase{"mmyyyydd", "03200405"},
        // Everything else is copied: quotes, upper case, Cyrillic look-alikes.
        FormatCase{"", ""}, FormatCase{"DMYHNS", "DMYHNS"}, FormatCase{"'d' \"m\"", "'5' \"3\""},
        FormatCase{"0-9 ,;.", "0-9 ,;."}, FormatCase{"Жд d", "Жд 5"}));

TEST(DateFormat, PadsSingleDigitFields) {
    const QDateTime value(QDate(2005, 1, 1), QTime(3, 4, 5));
    EXPECT_EQ(FormatDateTime(QStringLiteral("d.m.yy h:n:s"), value),
              QStringLiteral("1.1.05 3:4:5"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), value),
              QStringLiteral("01.01.2005 03:04:05"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(QDate(2005, 1, 1), QTime(0, 0))),
              QStringLiteral("00:00:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy yy"), QDateTime(QDate(7, 2, 3), QTime(0, 0))),
              QStringLiteral("0007 07"));
}

TEST(DateFormat, NamesEveryDayOfTheWeek) {
    // Sunday first, as the settings hold them; 7 March 2004 is a Sunday.
    const char* expected[7][2] = {
        {"Вс", "воскресенье"}, {"Пн", "понедельник"}, {"Вт", "вторник"}, {"Ср", "среда"},
        {"Чт", "четверг"},     {"Пт", "пятница"},     {"Сб", "суббота"},
    };
    for (int i = 0; i < 7; ++i) {
        const QDateTime value(QDate(2004, 3, 7).addDays(i), QTime(12, 0));
        SCOPED_TRACE(value.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(FormatDateTime(QStringLiteral("ddd"), value).toStdString(), expected[i][0]);
        EXPECT_EQ(FormatDateTime(QStringLiteral("dddd"), value).toStdString(), expected[i][1]);
    }
}

TEST(DateFormat, NamesEveryMonth) {
    const char* expected[12][2] = {
        {"янв", "января"},   {"фев", "февраля"}, {"мар", "марта"},  {"апр", "апреля"},
        {"май", "мая"},      {"июн", "июня"},    {"июл", "июля"},   {"авг", "августа"},
        {"сен", "сентября"}, {"окт", "октября"}, {"ноя", "ноября"}, {"дек", "декабря"},
    };
    for (int month = 1; month <= 12; ++month) {
        const QDateTime value(QDate(2004, month, 31 - month), QTime(12, 0));
        SCOPED_TRACE(month);
        EXPECT_EQ(FormatDateTime(QStringLiteral("mmm"), value).toStdString(),
                  expected[month - 1][0]);
        EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm"), value).toStdString(),
                  expected[month - 1][1]);
    }
}

TEST(DateFormat, TakesNamesAndSeparatorsFromTheSettings) {
    TFormatSettings settings = RegionalFormatSettings();
    settings.LongMonthNames[2] = QStringLiteral("March");
    settings.ShortDayNames[5] = QStringLiteral("Fri");
    settings.DateSeparator = u'-';
    settings.TimeSeparator = u'.';
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddd, d mmmm yy/mm/dd hh:nn"), Fixed(), settings),
              QStringLiteral("Fri, 5 March 04-03-05 14.05"));

    settings.DateSeparator = QChar(0);
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm"), Fixed(), settings), QStringLiteral("0503"));
}

TEST(DateFormat, RegionalSettingsFormatTheProgramsDates) {
    const TFormatSettings& s = RegionalFormatSettings();
    EXPECT_EQ(&s, &RegionalFormatSettings());
    EXPECT_EQ(FormatDateTime(s.ShortDateFormat, Fixed()), QStringLiteral("05.03.2004"));
    EXPECT_EQ(FormatDateTime(s.LongDateFormat, Fixed()), QStringLiteral("5 марта 2004 года"));
    EXPECT_EQ(FormatDateTime(s.ShortTimeFormat, Fixed()), QStringLiteral("14:05:09"));
    EXPECT_EQ(FormatDateTime(s.LongTimeFormat, Fixed()), QStringLiteral("14 часов 05 минут"));
    EXPECT_TRUE(s.ThousandSeparator.isNull());
    EXPECT_EQ(s.DecimalSeparator, u'.');
    EXPECT_EQ(s.CurrencyDecimals, 2);
}

TEST(DateFormat, InvalidDateGivesEmptyText) {
    EXPECT_TRUE(FormatDateTime(QStringLiteral("dd.mm.yyyy"), QDateTime()).isEmpty());
    EXPECT_TRUE(FormatDateTime(QStringLiteral("text"), QDateTime()).isEmpty());
}

TEST(DateValue, RoundTripsBothWays) {
    const struct {
        QDateTime dateTime;
        TDateTime value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1.0},
        // 1900 is not a leap year.
        {QDateTime(QDate(1900, 3, 1), QTime(0, 0)), 61.0},
        {QDateTime(QDate(2004, 3, 5), QTime(0, 0)), 38051.0},
        {QDateTime(QDate(2004, 3, 5), QTime(12, 0)), 38051.5},
        {QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9)), 38051.0 + 50709.0 / 86400},
        {QDateTime(QDate(2004, 3, 5), QTime(23, 59, 59, 999)), 38051.0 + 86399999.0 / 86400000},
        // Before day 0 the time is added away from zero.
        {QDateTime(QDate(1899, 12, 29), QTime(0, 0)), -1.0},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 28), QTime(18, 0)), -2.75},
        {QDateTime(QDate(1800, 1, 1), QTime(12, 0)), -36522.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dateTime.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_DOUBLE_EQ(DateTimeValue(c.dateTime), c.value);
        EXPECT_DOUBLE_EQ(DateValue(c.dateTime.date()), std::trunc(c.value));
        const QDateTime back = FromDateTimeValue(c.value);
        EXPECT_EQ(back.date(), c.dateTime.date());
        EXPECT_EQ(back.time(), c.dateTime.time());
        EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
    }
}

TEST(DateValue, RoundsToTheNearestMillisecond) {
    constexpr double ms = 1.0 / 86400000;
    const struct {
        TDateTime value;
        QDate date;
        QTime time;
    } cases[] = {
        {38051.0 + 0.4 * ms, QDate(2004, 3, 5), QTime(0, 0)},
        {38051.0 + 0.6 * ms, QDate(2004, 3, 5), QTime(0, 0, 0, 1)},
        // Rounding up at the end of a day carries into the next one.
        {38052.0 - 0.4 * ms, QDate(2004, 3, 6), QTime(0, 0)},
        {-1.0 - (1.0 - 0.4 * ms), QDate(1899, 12, 30), QTime(0, 0)},
        {-1.0 - 0.6 * ms, QDate(1899, 12, 29), QTime(0, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QDateTime result = FromDateTimeValue(c.value);
        EXPECT_EQ(result.date(), c.date);
        EXPECT_EQ(result.time(), c.time);
    }
}

TEST(DateValue, UsesTheWallTimeWithoutConversion) {
    const QDateTime elsewhere(Fixed().date(), Fixed().time(), QTimeZone(5 * 3600));
    const QDateTime utc(Fixed().date(), Fixed().time(), Qt::UTC);
    EXPECT_DOUBLE_EQ(DateTimeValue(elsewhere), 38051.0 + 50709.0 / 86400);
    EXPECT_DOUBLE_EQ(DateTimeValue(utc), 38051.0 + 50709.0 / 86400);
}

TEST(DateValue, InvalidValuesStayInvalid) {
    EXPECT_TRUE(std::isnan(DateTimeValue(QDateTime())));
    EXPECT_TRUE(std::isnan(DateValue(QDate())));
    EXPECT_FALSE(FromDateTimeValue(std::nan("")).isValid());
    EXPECT_FALSE(FromDateTimeValue(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(FromDateTimeValue(-1e300).isValid());
}

} // namespace
} // namespace ostrel
