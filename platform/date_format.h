#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace ostrel {

// The regional format set the program writes at start-up and formats every date with.
struct TFormatSettings {
    std::array<QString, 12> LongMonthNames;  // January first; genitive forms
    std::array<QString, 12> ShortMonthNames; // January first
    std::array<QString, 7> LongDayNames;     // Sunday first
    std::array<QString, 7> ShortDayNames;    // Sunday first
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    int CurrencyDecimals = 2;
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
};

// The program's own Russian set; it does not depend on the machine's locale.
const TFormatSettings& RegionalFormatSettings();

// Formats with the codes d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss,
// ':' (time separator) and '/' (date separator); every other character is copied.
QString FormatDateTime(const QString& format, const QDateTime& value,
                       const TFormatSettings& settings = RegionalFormatSettings());

} // namespace ostrel
