/*
 * Reads desktop entries and systemd units back into plain values and argument lists, and lists
 * links and folder contents. Both formats share one line scanner and one percent rule but differ
 * in the order of undoing: a desktop value loses its string escapes first, is then split by its
 * quotes, and has its percent signs undone per argument, while a systemd command has them undone
 * before it is split. Broken input gives nullopt instead of a partial result, so a test cannot
 * mistake it for a valid command.
 */
#include "autostart_readers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <unistd.h>

namespace ostrel::test {

namespace {

// The value of `key` in group `group` of an INI-like text, as written.
std::optional<QString> RawValue(const QByteArray& text, const QString& group, const QString& key) {
    QString current;
    for (const QString& line : QString::fromUtf8(text).split(u'\n')) {
        if (line.startsWith(u'[')) {
            // For "[Desktop Entry]" the closing bracket is at index 14, so 13 characters are taken
            // from index 1.
            current = line.mid(1, line.indexOf(u']') - 1);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // An equals sign at index 0 would mean an empty key, and -1 means there is none. A
        // commented line does not match, since its # stays part of the key. The first match wins
        // over later duplicates.
        if (current == group && equals > 0 && line.left(equals).trimmed() == key) {
            QString value = line.mid(equals + 1);
            // Only blanks before the value are dropped; those at its end stay, so a test can
            // notice them.
            while (value.startsWith(u' ') || value.startsWith(u'\t'))
                value.remove(0, 1);
            return value;
        }
    }
    return std::nullopt;
}

// The escapes of a desktop entry's string values: \s \n \t \r \\ and no others.
std::optional<QString> DesktopUnescaped(const QString& value) {
    QString text;
    for (qsizetype index = 0; index < value.size(); ++index) {
        if (value[index] != u'\\') {
            text += value[index];
            continue;
        }
        // Stepping here consumes the backslash together with the character after it, so two
        // backslashes and an n give one backslash and an n, not a new line. A backslash at the
        // very end fails.
        if (++index == value.size())
            return std::nullopt;
        switch (value[index].unicode()) {
        case 's':
            text += u' ';
            break;
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        case '\\':
            text += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return text;
}

// "%%" is a literal '%'; any other field code fails.
std::optional<QString> WithoutFieldCodes(const QString& argument) {
    QString text;
    for (qsizetype index = 0; index < argument.size(); ++index) {
        if (argument[index] == u'%') {
            // The first percent sign is skipped and the second is appended below: "50%%" gives
            // "50%", while "%f" or a single sign at the end fails.
            if (++index == argument.size() || argument[index] != u'%')
                return std::nullopt;
        }
        text += argument[index];
    }
    return text;
}

} // namespace

std::optional<QString> DesktopEntryValue(const QByteArray& entry, const QString& key) {
    const std::optional<QString> raw = RawValue(entry, QStringLiteral("Desktop Entry"), key);
    if (!raw)
        return std::nullopt;
    return DesktopUnescaped(*raw);
}

std::optional<QStringList> DesktopExecArguments(const QString& exec) {
    // Outside quotes these are reserved: an argument holding one must be quoted.
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString current;
    // Tells an empty quoted argument from no argument at all: "" is added as an empty string,
    // while two spaces in a row add nothing.
    bool inWord = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar c = exec[index];
        if (c == u' ') {
            if (inWord)
                arguments << current;
            current.clear();
            inWord = false;
        } else if (c == u'"') {
            inWord = true;
            // Leaves index on the closing quote, which the outer loop steps over. The word stays
            // open, so text touching the quotes joins it: ab"c d" is the one argument abc d.
            for (++index;; ++index) {
                if (index == exec.size())
                    return std::nullopt; // unterminated
                const QChar q = exec[index];
                if (q == u'"')
                    break;
                if (q == u'`' || q == u'$')
                    return std::nullopt; // must be escaped
                if (q == u'\\') {
                    if (++index == exec.size())
                        return std::nullopt;
                    const QChar e = exec[index];
                    if (e != u'"' && e != u'`' && e != u'$' && e != u'\\')
                        return std::nullopt;
                    current += e;
                } else {
                    current += q;
                }
            }
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            inWord = true;
            current += c;
        }
    }
    if (inWord)
        arguments << current;
    QStringList result;
    for (const QString& argument : arguments) {
        const std::optional<QString> plain = WithoutFieldCodes(argument);
        if (!plain)
            return std::nullopt;
        result << *plain;
    }
    return result;
}

std::optional<QString> UnitFileValue(const QByteArray& unit, const QString& section,
                                     const QString& key) {
    return RawValue(unit, section, key);
}

std::optional<QStringList> SystemdCommandWords(const QString& value) {
    const std::optional<QString> expanded = WithoutFieldCodes(value);
    if (!expanded)
        return std::nullopt;
    const QString& text = *expanded;
    QStringList words;
    QString current;
    bool inWord = false;
    // Null while outside quotes, otherwise the character that opened them and that alone can close
    // them.
    QChar quote;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (quote.isNull() && (c == u' ' || c == u'\t')) {
            if (inWord)
                words << current;
            current.clear();
            inWord = false;
            continue;
        }
        // Set before quotes are looked at, so a pair with nothing between them still yields an
        // empty word.
        inWord = true;
        if (c == u'"' || c == u'\'') {
            // The other kind of quote is plain text inside a quoted part, so "it's" gives it's.
            if (quote.isNull())
                quote = c;
            else if (quote == c)
                quote = QChar();
            else
                current += c;
            continue;
        }
        if (c != u'\\') {
            current += c;
            continue;
        }
        if (++index == text.size())
            return std::nullopt;
        switch (text[index].unicode()) {
        case '\\':
        case '"':
        case '\'':
            current += text[index];
            break;
        case 's':
            current += u' ';
            break;
        case 'n':
            current += u'\n';
            break;
        case 't':
            current += u'\t';
            break;
        case 'x': {
            bool ok = false;
            // With index on the x, the two digits sit at index + 1 and index + 2. The size test is
            // needed because a lone digit at the end of the text would still parse. For \x41 the
            // code is 65, an A, and index moves on to the 1.
            const int code = text.mid(index + 1, 2).toInt(&ok, 16);
            if (!ok || index + 2 >= text.size())
                return std::nullopt;
            current += QChar(code);
            index += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    if (!quote.isNull())
        return std::nullopt;
    if (inWord)
        words << current;
    // A first word beginning with one of these would be read as a prefix of the command.
    if (!words.isEmpty() && !words.first().isEmpty() &&
        QStringLiteral("-@+!:").contains(words.first().front()))
        return std::nullopt;
    // Variables are expanded in the arguments, not in the program's name: "$$" is a '$', and
    // any other '$' would be a variable's value.
    for (qsizetype word = 1; word < words.size(); ++word) {
        // Quotes are already gone here, so they do not shield a dollar sign: "$$HOME" becomes
        // "$HOME", and "$HOME" fails.
        QString plain;
        const QString& argument = words[word];
        for (qsizetype index = 0; index < argument.size(); ++index) {
            if (argument[index] == u'$' && (++index == argument.size() || argument[index] != u'$'))
                return std::nullopt;
            plain += argument[index];
        }
        words[word] = plain;
    }
    return words;
}

QByteArray LinkText(const QString& path) {
    char buffer[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    // readlink writes no terminating zero, so its returned size sets the length. It returns -1 for
    // a path that is not a link.
    return size < 0 ? QByteArray() : QByteArray(buffer, size);
}

std::set<QString> EntriesBelow(const QString& root) {
    std::set<QString> entries;
    // QDir::System is what makes Qt list links whose target is missing. Directories are walked but
    // not listed, so an empty one leaves no trace.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.insert(QDir(root).relativeFilePath(it.next()));
    return entries;
}

} // namespace ostrel::test
