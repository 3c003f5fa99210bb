#pragma once

#include <QDateTime>
#include <QString>

namespace ostrel {

// The program's regional format set, in Qt's format codes. Names come from the locale of the
// run's language (Russian, or English with its translation) whatever the machine's own is;
// with a day in the pattern, "MMMM" is the genitive month name ("5 марта 2004 года"). The
// numeric formats are the same in every language.
struct TFormatSettings {
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
};

TFormatSettings RegionalFormatSettings();

// Qt's codes (d, dd, dddd, M, MM, MMMM, yyyy, h, hh, mm, ss, ...) with the names of the run's
// language; an invalid value gives empty text.
QString FormatDateTime(const QString& format, const QDateTime& value);

} // namespace ostrel
