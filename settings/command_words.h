#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ostrel {

// A command line taken apart into a program and its arguments, as a POSIX shell takes words
// apart: blanks (space, tab, newline) between words, single quotes keep everything up to the
// next one, double quotes keep everything but a backslash before $ ` " \ or a newline, and a
// backslash outside quotes keeps the next character (before a newline it joins the lines).
// Nothing is expanded: $HOME, *, ~ and `…` stay as typed, and | ; & < > ( ) and # are
// characters of a word like any other, as no shell runs the command.
struct CommandWords {
    enum class TMistake {
        None,
        OpenSingleQuote,
        OpenDoubleQuote,
        TrailingBackslash,
    };
    QStringList Words; // empty when the line holds blanks only, or does not split
    TMistake Mistake = TMistake::None;
    bool Ok() const { return Mistake == TMistake::None; }
};

CommandWords SplitCommandWords(QStringView line);
// Why a line does not split, for a message after the setting's name; empty for None.
QString CommandMistakeText(CommandWords::TMistake mistake);

} // namespace ostrel
