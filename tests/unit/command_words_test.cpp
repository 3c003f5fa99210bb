#include "settings/command_words.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using enum CommandWords::TMistake;

struct Split {
    const char* Line;
    QStringList Words;
    CommandWords::TMistake Mistake = None;
};

// Each line as `sh -c 'printf "<%s>" LINE'` takes it apart, but that nothing is expanded.
TEST(CommandWords, SplitAsAPosixShellSplitsWords) {
    const Split cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"/usr/bin/logger -t ostrel-alarm", {"/usr/bin/logger", "-t", "ostrel-alarm"}},
        {"  page\tops\n team  ", {"page", "ops", "team"}},
        {"page 'two words' \"ops team\"", {"page", "two words", "ops team"}},
        {"a'b c'd", {"ab cd"}},
        {"a\"b c\"'d e'f", {"ab cd ef"}},
        {"'' x \"\" ''''", {"", "x", "", ""}},
        {"'it''s'", {"its"}},
        {"'\"' \"'\"", {"\"", "'"}},
        // A single quote keeps backslashes; outside quotes one keeps the next character.
        {"'a\\b\\'", {"a\\b\\"}},
        {"two\\ words \\'q \\\\ \\\"", {"two words", "'q", "\\", "\""}},
        {"join\\\ned", {"joined"}},
        // In double quotes a backslash escapes $ ` " \ and newline only.
        {"\"\\$ \\` \\\" \\\\ \\n \\a\"", {"$ ` \" \\ \\n \\a"}},
        {"\"line\\\nfeed\"", {"linefeed"}},
        {"\"kept\nnewline\"", {"kept\nnewline"}},
        // Nothing is expanded and no operator is one.
        {"$HOME * ~ ~/x `date` $(date) ${X}",
         {"$HOME", "*", "~", "~/x", "`date`", "$(date)", "${X}"}},
        {"\"$HOME\" a|b c>d e;f #g", {"$HOME", "a|b", "c>d", "e;f", "#g"}},
        {"кириллица 'в кавычках'", {"кириллица", "в кавычках"}},
        // Lines that do not split give no words at all.
        {"page 'ops team", {}, OpenSingleQuote},
        {"'", {}, OpenSingleQuote},
        {"page \"ops team", {}, OpenDoubleQuote},
        {"\"\"\"", {}, OpenDoubleQuote},
        {"\"ends in \\\"", {}, OpenDoubleQuote},
        {"page ops\\", {}, TrailingBackslash},
        {"'a' \\", {}, TrailingBackslash},
    };
    for (const Split& c : cases) {
        const QString line = QString::fromUtf8(c.Line);
        SCOPED_TRACE(line.toStdString());
        const CommandWords split = SplitCommandWords(line);
        EXPECT_EQ(split.Words, c.Words);
        EXPECT_EQ(split.Mistake, c.Mistake);
        EXPECT_EQ(split.Ok(), c.Mistake == None);
        EXPECT_EQ(CommandMistakeText(split.Mistake).isEmpty(), c.Mistake == None);
    }
}

} // namespace
} // namespace ostrel
