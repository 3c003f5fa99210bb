#include "log_names.h"

#include "platform/date_format.h"

namespace ostrel {

const char* LogNamePattern(int index) {
    if (index < 0)
        index = DefaultLogNameFormat;
    if (index >= int(LogNamePatterns.size()))
        index = int(LogNamePatterns.size()) - 1;
    return LogNamePatterns[size_t(index)];
}

QString ComposeLogBaseName(const QString& folder, const QString& prefix, int patternIndex,
                           const QDate& date) {
    QString name = folder;
    if (!name.isEmpty() && !name.endsWith(u'/'))
        name += u'/';
    return name + prefix +
           FormatDateTime(QString::fromLatin1(LogNamePattern(patternIndex)), QDateTime(date, {}));
}

} // namespace ostrel
