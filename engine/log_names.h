#pragma once

#include "settings/setting_keys.h"

#include <QDate>
#include <QString>

#include <array>

namespace ostrel {

// The settings file beside the program.
inline constexpr char IniFileName[] = "ostrel.ini";

// The date part of a log name in Qt's codes, each exactly eight digits.
inline constexpr std::array<const char*, 4> LogNamePatterns = {"ddMMyyyy", "yyyyMMdd", "MMddyyyy",
                                                               "MMyyyydd"};

// The pattern a stored index stands for. The dialog shows an index past the end as the
// last pattern, so that is the one used; a negative index falls back to the default.
const char* LogNamePattern(int index);

// Folder, a separator unless the folder is empty or ends with one, prefix and date part.
QString ComposeLogBaseName(const QString& folder, const QString& prefix, int patternIndex,
                           const QDate& date);

} // namespace ostrel
