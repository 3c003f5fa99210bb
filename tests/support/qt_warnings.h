#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace ostrel::test {

// Qt's warnings that say nothing about the program, shared by the widget tests (which fail on
// any other, support/widget_test_main.h) and the runs of the real binary (which print them
// marked "Ostrel: Qt: "). Each entry is a part of the message.
inline constexpr std::array AllowedQtWarnings = {
    // The offscreen platform the tests run on cannot raise a window, grab the keyboard for a
    // popup menu or pass size hints on, as a desktop's window manager does; the program asks
    // for those on every platform.
    "This plugin does not support",
};

inline bool QtWarningAllowed(const QString& message) {
    for (const char* allowed : AllowedQtWarnings) {
        if (message.contains(QLatin1String(allowed)))
            return true;
    }
    return false;
}

// The warnings of Qt's that the program printed, less the allowed ones: each one left is a
// fault of the program's.
inline QStringList UnexpectedQtWarnings(const QByteArray& standardError) {
    QStringList unexpected;
    const QString marker = QStringLiteral("Ostrel: Qt: ");
    for (const QString& line : QString::fromUtf8(standardError).split(u'\n')) {
        if (line.startsWith(marker) && !QtWarningAllowed(line))
            unexpected << line;
    }
    return unexpected;
}

} // namespace ostrel::test
