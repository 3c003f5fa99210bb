#include "desktop_entry.h"

#include <QDir>
#include <QStringList>

namespace ostrel {

namespace {

// One word of the Exec key's command line, quoted by the key's rules (before the string
// escapes and the doubling of '%' that DesktopEntryText adds). Inside double quotes these
// four take a backslash.
QString DesktopExecQuoted(const QString& word) {
    QString quoted(u'"');
    for (const QChar c : word) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

} // namespace

QString DesktopExecLine(const QStringList& words) {
    QStringList quoted;
    for (const QString& word : words)
        quoted << DesktopExecQuoted(word);
    return quoted.join(u' ');
}

namespace {

// The escapes of every string value, applied over the Exec quoting: a quoted backslash is
// therefore written as four.
QString StringEscaped(const QString& value) {
    QString escaped;
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar c = value[index];
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u' ' && index == 0) // readers drop the spaces after '='
            escaped += QStringLiteral("\\s");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QByteArray DesktopEntryText(const QString& name, const ShortcutFields& fields) {
    QString exec = DesktopExecQuoted(fields.TargetPath);
    if (!fields.Arguments.isEmpty())
        exec += u' ' + fields.Arguments;
    // A shortcut has no field codes: every '%' is a literal one.
    exec.replace(u'%', QStringLiteral("%%"));

    QStringList lines{QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                      QStringLiteral("Name=") + StringEscaped(name),
                      QStringLiteral("Exec=") + StringEscaped(exec)};
    const auto add = [&lines](const char* key, const QString& value) {
        if (!value.isEmpty())
            lines << QString::fromLatin1(key) + u'=' + StringEscaped(value);
    };
    add("Path", fields.WorkingDirectory);
    add("Icon", fields.IconPath);
    add("Comment", fields.Description);
    if (QDir::isAbsolutePath(fields.TargetPath))
        lines << QStringLiteral("X-GNOME-Autostart-enabled=true");
    else
        lines << QStringLiteral("Hidden=true");
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace ostrel
