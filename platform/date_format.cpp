#include "date_format.h"

#include <algorithm>
#include <cstdlib>

namespace ostrel {

namespace {

TFormatSettings MakeRussianSettings() {
    TFormatSettings s;
    s.LongMonthNames = {
        QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
        QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
        QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
        QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря"),
    };
    s.ShortMonthNames = {
        QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"), QStringLiteral("апр"),
        QStringLiteral("май"), QStringLiteral("июн"), QStringLiteral("июл"), QStringLiteral("авг"),
        QStringLiteral("сен"), QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек"),
    };
    s.LongDayNames = {
        QStringLiteral("воскресенье"), QStringLiteral("понедельник"), QStringLiteral("вторник"),
        QStringLiteral("среда"),       QStringLiteral("четверг"),     QStringLiteral("пятница"),
        QStringLiteral("суббота"),
    };
    s.ShortDayNames = {
        QStringLiteral("Вс"), QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
        QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
    };
    s.ThousandSeparator = QChar(0);
    s.DecimalSeparator = u'.';
    s.CurrencyDecimals = 2;
    s.DateSeparator = u'.';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    s.LongDateFormat = QStringLiteral("d mmmm yyyy года");
    s.ShortTimeFormat = QStringLiteral("hh:nn:ss");
    s.LongTimeFormat = QStringLiteral("hh часов nn минут");
    return s;
}

// Zero-padded to the width; a minus sign goes in front of the zeros.
QString Padded(int value, int width) {
    const QString digits = QString::number(std::abs(value)).rightJustified(width, u'0');
    return value < 0 ? u'-' + digits : digits;
}

QString Number(int value, bool twoDigits) {
    return twoDigits ? Padded(value, 2) : QString::number(value);
}

int RunLength(const QString& text, qsizetype from) {
    qsizetype end = from + 1;
    while (end < text.size() && text[end] == text[from])
        ++end;
    return static_cast<int>(end - from);
}

void AppendSeparator(QString& out, QChar separator) {
    // A null separator means none, not a NUL character in the text.
    if (!separator.isNull())
        out += separator;
}

} // namespace

const TFormatSettings& RegionalFormatSettings() {
    static const TFormatSettings settings = MakeRussianSettings();
    return settings;
}

QString FormatDateTime(const QString& format, const QDateTime& value,
                       const TFormatSettings& settings) {
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();

    QString out;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        const int run = RunLength(format, i);
        int taken = 1;
        switch (c.unicode()) {
        case u'd':
            taken = std::min(run, 4);
            if (taken == 4)
                out += settings.LongDayNames[date.dayOfWeek() % 7];
            else if (taken == 3)
                out += settings.ShortDayNames[date.dayOfWeek() % 7];
            else
                out += Number(date.day(), taken == 2);
            break;
        case u'm':
            taken = std::min(run, 4);
            if (taken == 4)
                out += settings.LongMonthNames[date.month() - 1];
            else if (taken == 3)
                out += settings.ShortMonthNames[date.month() - 1];
            else
                out += Number(date.month(), taken == 2);
            break;
        case u'y':
            taken = std::min(run, 4);
            if (taken >= 3)
                out += Padded(date.year(), 4);
            else
                out += Padded(std::abs(date.year()) % 100, 2);
            break;
        case u'h':
            taken = std::min(run, 2);
            out += Number(time.hour(), taken == 2);
            break;
        case u'n':
            taken = std::min(run, 2);
            out += Number(time.minute(), taken == 2);
            break;
        case u's':
            taken = std::min(run, 2);
            out += Number(time.second(), taken == 2);
            break;
        case u':':
            AppendSeparator(out, settings.TimeSeparator);
            break;
        case u'/':
            AppendSeparator(out, settings.DateSeparator);
            break;
        default:
            out += c;
            break;
        }
        i += taken;
    }
    return out;
}

} // namespace ostrel
