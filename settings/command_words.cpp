#include "command_words.h"

#include <QCoreApplication>

namespace ostrel {

// By hand: QProcess::splitCommand knows double quotes only (a single quote is a character of
// the word, a backslash too), and GLib's g_shell_parse_argv keeps the newline of a backslash
// and newline inside double quotes and takes # after a tab for a word; the rules are few.
CommandWords SplitCommandWords(QStringView line) {
    using enum CommandWords::TMistake;
    CommandWords result;
    QString word;
    // A quoted empty part ('' or "") makes a word of its own.
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord)
            result.Words.append(word);
        word.clear();
        inWord = false;
    };
    const qsizetype size = line.size();
    for (qsizetype at = 0; at < size; ++at) {
        const QChar c = line[at];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            endWord();
        } else if (c == u'\\') {
            if (++at == size) {
                result.Mistake = TrailingBackslash;
                break;
            }
            if (line[at] != u'\n') {
                word.append(line[at]);
                inWord = true;
            }
        } else if (c == u'\'') {
            const qsizetype close = line.indexOf(u'\'', at + 1);
            if (close < 0) {
                result.Mistake = OpenSingleQuote;
                break;
            }
            word.append(line.sliced(at + 1, close - at - 1));
            inWord = true;
            at = close;
        } else if (c == u'"') {
            inWord = true;
            for (++at; at < size && line[at] != u'"'; ++at) {
                const bool escape = line[at] == u'\\' && at + 1 < size &&
                                    QStringView(u"$`\"\\\n").contains(line[at + 1]);
                if (escape && line[++at] == u'\n')
                    continue;
                word.append(line[at]);
            }
            if (at == size) {
                result.Mistake = OpenDoubleQuote;
                break;
            }
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (!result.Ok()) {
        result.Words.clear();
        return result;
    }
    endWord();
    return result;
}

QString CommandMistakeText(CommandWords::TMistake mistake) {
    switch (mistake) {
    case CommandWords::TMistake::None:
        break;
    case CommandWords::TMistake::OpenSingleQuote:
        return QCoreApplication::translate("CommandWords", "одинарная кавычка не закрыта");
    case CommandWords::TMistake::OpenDoubleQuote:
        return QCoreApplication::translate("CommandWords", "двойная кавычка не закрыта");
    case CommandWords::TMistake::TrailingBackslash:
        return QCoreApplication::translate("CommandWords",
                                           "обратная косая черта в конце, за ней ничего нет");
    }
    return {};
}

} // namespace ostrel
