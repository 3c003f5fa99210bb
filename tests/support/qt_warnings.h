#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostrel::test {

// The warnings of Qt's that the program printed (it marks them "Ostrel: Qt: "), less those of
// the offscreen platform the tests run on, which cannot raise or move a window as a desktop
// does: each one left is a fault of the program's.
inline QStringList UnexpectedQtWarnings(const QByteArray& standardError) {
    QStringList unexpected;
    const QString marker = QStringLiteral("Ostrel: Qt: ");
    for (const QString& line : QString::fromUtf8(standardError).split(u'\n')) {
        if (line.startsWith(marker) &&
            !line.contains(QStringLiteral("This plugin does not support")))
            unexpected << line;
    }
    return unexpected;
}

} // namespace ostrel::test
