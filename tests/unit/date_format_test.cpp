/*
 * Checks that dates and times come out in the program's fixed Russian wording whatever locale the
 * machine has. A table of moments, patterns and expected texts is run through FormatDateTime under
 * several default locales. Separate tests cover the patterns held in the regional settings and the
 * answer to an invalid date. The default locale is shared by the whole process, so the table's
 * test puts it back when it is done.
 */
#include "text/date_format.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ostream>

namespace ostrel {
namespace {

// One row of the table. The texts are plain UTF-8 pointers to literals, which keeps rows short and
// lets a failure print them as they are.
struct FormatCase {
    QDateTime value;
    const char* format; // UTF-8
    const char* expected;
};

// GoogleTest finds this by its name and argument type, and uses it to describe a failing row;
// without it the row would be shown as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << '"' << c.format << "\" at " << c.value.toString(Qt::ISODate).toStdString();
}

// Local time, with noon as the default because it is far from midnight and from the night hours
// when clocks are usually changed, so the date cannot slip.
QDateTime At(int year, int month, int day, QTime time = QTime(12, 0)) {
    return QDateTime(QDate(year, month, day), time);
}

// The status bar's hint of the date panel.
constexpr char DateHint[] = "d MMMM yyyy года, dddd";

class ProgramDateTexts : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ProgramDateTexts, AreRussianWhateverTheMachinesLocale) {
    const FormatCase& c = GetParam();
    // A default-constructed QLocale is a copy of the current default, kept to be restored below.
    const QLocale before;
    for (const QLocale& machine : {QLocale(QLocale::C), QLocale(QLocale::English),
                                   QLocale(QLocale::German), QLocale(QLocale::Ukrainian)}) {
        QLocale::setDefault(machine);
        // Not a fatal check: a failure must not leave the function before the locale is restored.
        // The other locales are tried as well, and the message names the one that failed.
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value).toStdString(), c.expected)
            << machine.name().toStdString();
    }
    QLocale::setDefault(before);
}

// Rows at the edges: year 7 is padded to 0007, and 23:59:59.999 is cut to 23:59:59, not rounded up
// into the next day. Month names need the form used after a day number, "марта" and not "март", so
// all twelve are listed.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ProgramDateTexts,
    ::testing::Values(
        // A Friday: the status bar's panels and hints, and the marker lines in the log.
        FormatCase{At(2004, 3, 5, QTime(14, 5, 9)), "dd.MM.yyyy", "05.03.2004"},
        FormatCase{At(2004, 3, 5, QTime(14, 5, 9)), "hh:mm:ss", "14:05:09"},
        FormatCase{At(2004, 3, 5, QTime(14, 5, 9)), "d MMMM yyyy года", "5 марта 2004 года"},
        FormatCase{At(2004, 3, 5, QTime(14, 5, 9)), "hh часов mm минут", "14 часов 05 минут"},
        FormatCase{At(2004, 3, 5, QTime(14, 5, 9)), DateHint, "5 марта 2004 года, пятница"},
        FormatCase{At(2004, 3, 5, QTime(14, 5, 9)), "dd.MM.yyyy hh:mm:ss", "05.03.2004 14:05:09"},
        // Single digits are padded where the pattern says two.
        FormatCase{At(2005, 1, 1, QTime(3, 4, 5)), "dd.MM.yyyy hh:mm:ss", "01.01.2005 03:04:05"},
        FormatCase{At(2005, 1, 1, QTime(3, 4, 5)), "hh часов mm минут", "03 часов 04 минут"},
        FormatCase{At(7, 2, 3), "dd.MM.yyyy", "03.02.0007"},
        // Midnight is hour 0, and the last second of a day stays on that day.
        FormatCase{At(2004, 3, 6, QTime(0, 0)), "dd.MM.yyyy hh:mm:ss", "06.03.2004 00:00:00"},
        FormatCase{At(2004, 3, 5, QTime(23, 59, 59, 999)), "dd.MM.yyyy hh:mm:ss",
                   "05.03.2004 23:59:59"},
        FormatCase{At(2004, 3, 6, QTime(0, 0)), "hh часов mm минут", "00 часов 00 минут"},
        // A leap day, and the end of a century that is not a leap year.
        FormatCase{At(2004, 2, 29), DateHint, "29 февраля 2004 года, воскресенье"},
        FormatCase{At(2100, 2, 28), "dd.MM.yyyy", "28.02.2100"},
        FormatCase{At(2100, 2, 28).addDays(1), "dd.MM.yyyy", "01.03.2100"},
        // Every month, in the genitive after the day.
        FormatCase{At(2004, 1, 31), "d MMMM yyyy года", "31 января 2004 года"},
        FormatCase{At(2004, 2, 1), "d MMMM yyyy года", "1 февраля 2004 года"},
        FormatCase{At(2004, 3, 31), "d MMMM yyyy года", "31 марта 2004 года"},
        FormatCase{At(2004, 4, 30), "d MMMM yyyy года", "30 апреля 2004 года"},
        FormatCase{At(2004, 5, 9), "d MMMM yyyy года", "9 мая 2004 года"},
        FormatCase{At(2004, 6, 12), "d MMMM yyyy года", "12 июня 2004 года"},
        FormatCase{At(2004, 7, 1), "d MMMM yyyy года", "1 июля 2004 года"},
        FormatCase{At(2004, 8, 15), "d MMMM yyyy года", "15 августа 2004 года"},
        FormatCase{At(2004, 9, 1), "d MMMM yyyy года", "1 сентября 2004 года"},
        FormatCase{At(2004, 10, 10), "d MMMM yyyy года", "10 октября 2004 года"},
        FormatCase{At(2004, 11, 7), "d MMMM yyyy года", "7 ноября 2004 года"},
        FormatCase{At(2004, 12, 31), "d MMMM yyyy года", "31 декабря 2004 года"},
        // Every day of the week, 1 March 2004 a Monday.
        FormatCase{At(2004, 3, 1), DateHint, "1 марта 2004 года, понедельник"},
        FormatCase{At(2004, 3, 2), DateHint, "2 марта 2004 года, вторник"},
        FormatCase{At(2004, 3, 3), DateHint, "3 марта 2004 года, среда"},
        FormatCase{At(2004, 3, 4), DateHint, "4 марта 2004 года, четверг"},
        FormatCase{At(2004, 3, 6), DateHint, "6 марта 2004 года, суббота"},
        FormatCase{At(2004, 3, 7), DateHint, "7 марта 2004 года, воскресенье"}));

// One moment is put through all four patterns. The short time shows seconds and the long one does
// not: 14:05:09 becomes "14 часов 05 минут".
TEST(DateFormat, RegionalSettingsFormatTheProgramsDates) {
    const TFormatSettings& s = RegionalFormatSettings();
    const QDateTime value = At(2004, 3, 5, QTime(14, 5, 9));
    EXPECT_EQ(FormatDateTime(s.ShortDateFormat, value), QStringLiteral("05.03.2004"));
    EXPECT_EQ(FormatDateTime(s.LongDateFormat, value), QStringLiteral("5 марта 2004 года"));
    EXPECT_EQ(FormatDateTime(s.ShortTimeFormat, value), QStringLiteral("14:05:09"));
    EXPECT_EQ(FormatDateTime(s.LongTimeFormat, value), QStringLiteral("14 часов 05 минут"));
}

TEST(DateFormat, InvalidDateGivesEmptyText) {
    EXPECT_TRUE(FormatDateTime(QStringLiteral("dd.MM.yyyy"), QDateTime()).isEmpty());
    // Even a pattern without the usual date fields must give nothing, so an invalid date never
    // leaves stray pattern text on the screen.
    EXPECT_TRUE(FormatDateTime(QStringLiteral("text"), QDateTime()).isEmpty());
}

} // namespace
} // namespace ostrel
