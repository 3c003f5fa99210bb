/*
 * Builds a log's base name from folder, prefix and date, touching no disk; index 1 with folder
 * "logs" and prefix "a" gives "logs/a20240305" for 5 March 2024.
 */
#include "log_names.h"

namespace ostrel {

const char* LogNamePattern(int index) {
    if (index < 0)
        index = DefaultLogNameFormat;
    // With four patterns, index 7 becomes 3.
    if (index >= int(LogNamePatterns.size()))
        index = int(LogNamePatterns.size()) - 1;
    return LogNamePatterns[size_t(index)];
}

QString ComposeLogBaseName(const QString& folder, const QString& prefix, int patternIndex,
                           const QDate& date) {
    QString name = folder;
    if (!name.isEmpty() && !name.endsWith(u'/'))
        name += u'/';
    // Digits only, so the machine's locale does not matter.
    return name + prefix + date.toString(QString::fromLatin1(LogNamePattern(patternIndex)));
}

} // namespace ostrel
