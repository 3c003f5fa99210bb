#include "systemd_unit.h"

namespace ostrel {

namespace {

// The program env starts a path that systemd refuses as a program's name.
constexpr char SystemdEnvProgram[] = "/usr/bin/env";

bool IsControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// systemd takes these in a program's name under no quoting.
bool NameSystemdTakes(const QString& program) {
    for (const QChar c : program) {
        if (IsControl(c) || c == u'"' || c == u'\'' || c == u'\\')
            return false;
    }
    return true;
}

// Specifiers are expanded in the program's name, variables are not: "$$" would name another
// file, so '$' stays as it is.
QString QuotedProgram(const QString& program) {
    QString word = program;
    word.replace(u'%', QStringLiteral("%%"));
    return u'"' + word + u'"';
}

// An argument in double quotes with C escapes; "%%" for a '%' (specifiers) and "$$" for a '$'
// (variables), which systemd expands in arguments.
QString QuotedArgument(const QString& argument) {
    QString word(u'"');
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case '\\':
            word += QStringLiteral("\\\\");
            break;
        case '"':
            word += QStringLiteral("\\\"");
            break;
        case '\n':
            word += QStringLiteral("\\n");
            break;
        case '\t':
            word += QStringLiteral("\\t");
            break;
        case '%':
            word += QStringLiteral("%%");
            break;
        case '$':
            word += QStringLiteral("$$");
            break;
        default:
            if (IsControl(c))
                word += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QChar(u'0'));
            else
                word += c;
        }
    }
    return word + u'"';
}

} // namespace

std::optional<QString> SystemdExecStart(const QString& program, const QStringList& arguments) {
    // A bare name would be looked up in PATH, and a leading '-', '@', '+', '!' or ':' read
    // as a prefix of the command.
    if (!program.startsWith(u'/'))
        return std::nullopt;
    QStringList words;
    if (NameSystemdTakes(program)) {
        words << QuotedProgram(program);
    } else {
        if (program.contains(u'='))
            return std::nullopt;
        words << QString::fromLatin1(SystemdEnvProgram) << QuotedArgument(program);
    }
    for (const QString& argument : arguments)
        words << QuotedArgument(argument);
    return words.join(u' ');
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
