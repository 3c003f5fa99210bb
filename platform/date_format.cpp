/*
 * Formats dates through a Russian QLocale, so month and day names ignore the machine's locale.
 */
#include "date_format.h"

#include <QLocale>

namespace ostrel {

const TFormatSettings& RegionalFormatSettings() {
    // Built on the first call; later calls return the same object.
    static const TFormatSettings settings{
        QStringLiteral("dd.MM.yyyy"),
        QStringLiteral("d MMMM yyyy года"),
        QStringLiteral("hh:mm:ss"),
        QStringLiteral("hh часов mm минут"),
    };
    return settings;
}

QString FormatDateTime(const QString& format, const QDateTime& value) {
    return QLocale(QLocale::Russian).toString(value, format);
}

} // namespace ostrel
