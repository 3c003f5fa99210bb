/*
 * Checks the program's own date formatter and its windows-1251 table against Qt's, by running both
 * over a wide range of input and demanding equal text. The first test walks whole years of dates,
 * the second all 256 byte values.
 */
#include "platform/code_page.h"
#include "platform/date_format.h"

#include <QLocale>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(Compare, OldAndQtFormattersAgree) {
    const struct {
        // Months are mm and minutes nn in this column; the Qt column writes MM and mm for them.
        const char* old;
        const char* qt;
    } patterns[] = {
        {"dd.mm.yyyy", "dd.MM.yyyy"},
        {"d mmmm yyyy года", "d MMMM yyyy года"},
        {"hh:nn:ss", "hh:mm:ss"},
        {"hh часов nn минут", "hh часов mm минут"},
        {"d mmmm yyyy года, dddd", "d MMMM yyyy года, dddd"},
        {"dd.mm.yyyy hh:nn:ss", "dd.MM.yyyy hh:mm:ss"},
        {"ddmmyyyy", "ddMMyyyy"},
        {"yyyymmdd", "yyyyMMdd"},
        {"mmddyyyy", "MMddyyyy"},
        {"mmyyyydd", "MMyyyydd"},
    };
    const QLocale ru(QLocale::Russian);
    const QTime times[] = {QTime(0, 0),  QTime(0, 0, 1),  QTime(9, 5, 7),
                           QTime(12, 0), QTime(14, 5, 9), QTime(23, 59, 59, 999)};
    int compared = 0;
    // The years hold 1827 days, two of them leap years, so 6 times and 10 patterns make 109620
    // comparisons.
    for (const int year : {1999, 2000, 2004, 2023, 2100}) {
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
            for (const QTime& t : times) {
                const QDateTime v(d, t);
                for (const auto& p : patterns) {
                    const QString a = FormatDateTime(QString::fromUtf8(p.old), v);
                    const QString b = ru.toString(v, QString::fromUtf8(p.qt));
                    // The first mismatch ends the test, so one wrong pattern does not report
                    // thousands of failures.
                    ASSERT_EQ(a.toStdString(), b.toStdString())
                        << p.old << " " << v.toString(Qt::ISODate).toStdString();
                    ++compared;
                }
            }
        }
    }
    std::printf("compared %d\n", compared);
    EXPECT_TRUE(ru.toString(QDateTime(), QStringLiteral("dd.MM.yyyy")).isEmpty());
}

TEST(Compare, OldAndQtCodePagesAgree) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QStringDecoder decoder("windows-1251");
    ASSERT_TRUE(decoder.isValid());
    const QString qt = decoder.decode(all);
    // One UTF-16 unit per byte is what lets index i stand for byte i below.
    ASSERT_EQ(qt.size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(qt[i].unicode(), DecodeCp1251(static_cast<unsigned char>(i)).unicode()) << i;
}

} // namespace
} // namespace ostrel
