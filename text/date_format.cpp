#include "date_format.h"

#include <QCoreApplication>
#include <QLocale>

namespace ostrel {

TFormatSettings RegionalFormatSettings() {
    return {
        // Shown only; the log's and the stamps' dates have their own fixed forms.
        QCoreApplication::translate("DateFormat", "dd.MM.yyyy"),
        QCoreApplication::translate("DateFormat", "d MMMM yyyy года"),
        QStringLiteral("hh:mm:ss"),
        QCoreApplication::translate("DateFormat", "hh часов mm минут"),
    };
}

QString FormatDateTime(const QString& format, const QDateTime& value) {
    // The names of months and days come from the locale of the run's language, which its
    // translation names; numbers read alike in every one of them.
    const QLocale names(QCoreApplication::translate(
        "DateFormat", "ru_RU", "the locale whose month and day names the program shows"));
    return names.toString(value, format);
}

} // namespace ostrel
