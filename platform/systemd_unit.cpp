#include "systemd_unit.h"

namespace ostrel {

namespace {

bool SystemdMayStart(const QString& program) {
    // A bare name would be looked up in PATH, and a leading '-', '@', '+', '!' or ':' read
    // as a prefix of the command.
    if (!program.startsWith(u'/'))
        return false;
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'"' || c == u'\'' || c == u'\\')
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> SystemdExecStart(const QString& program) {
    if (!SystemdMayStart(program))
        return std::nullopt;
    // Specifiers are expanded in the program's name, variables are not: "$$" would name
    // another file, so '$' stays as it is.
    QString word = program;
    word.replace(u'%', QStringLiteral("%%"));
    return u'"' + word + u'"';
}

QByteArray GraphicalSessionUnitText(const QString& description, const QString& execStart) {
    QString text = description;
    text.replace(u'%', QStringLiteral("%%"));
    const QString target = QString::fromLatin1(GraphicalSessionTarget);
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "PartOf=%3\n"
                          "After=%3\n"
                          "\n"
                          "[Service]\n"
                          "ExecStart=%2\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=%3\n")
        .arg(text, execStart, target)
        .toUtf8();
}

} // namespace ostrel
