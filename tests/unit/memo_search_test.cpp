/*
 * Checks the memo's search: FindInMemo looks for one match from a given place, either way and
 * round the end, and MatchesInLine gives the ranges of all matches in one line. The memo holds
 * bytes, and the code page is passed with each call, so the typed text has to be matched against
 * bytes that differ from page to page. Places and ranges count bytes, not characters, and a
 * range's end is one past its last byte.
 */
#include "controls/memo_search.h"
#include "text/code_page.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TMemoText TextOf(const QByteArray& bytes) {
    TMemoText text;
    text.Insert({}, SplitAtCrLf(bytes));
    return text;
}

struct FindCase {
    const char* Name;
    const char* Needle; // UTF-8, as typed
    Qt::CaseSensitivity Case;
    // Forward, a match must start at or after this place; backward, it must end at or before it.
    // Only when there is none does the search go round.
    MemoPosition From;
    bool Forward;
    std::optional<MemoMatch> Expected;
};

// "ab Ab\r\n" "\xC0\xE1\xEE\xED\xE5\xED\xF2 \xE0\xE1\xEE\xED\xE5\xED\xF2\r\n" "xx ab" in
// Windows-1251: the second line reads "Абонент абонент".
TEST(MemoSearchTest, FindsForwardAndBackwardRoundTheEnd) {
    const TMemoText text = TextOf("ab Ab\r\n\xC0\xE1\xEE\xED\xE5\xED\xF2 "
                                  "\xE0\xE1\xEE\xED\xE5\xED\xF2\r\nxx ab");
    // Both ends lie in the same line, as a match does not cross a line break.
    const auto at = [](qsizetype line, qsizetype from, qsizetype to) {
        return std::optional<MemoMatch>(MemoMatch{{line, from}, {line, to}});
    };
    const FindCase cases[] = {
        {"first from the start", "ab", Qt::CaseInsensitive, {0, 0}, true, at(0, 0, 2)},
        {"past a match", "ab", Qt::CaseInsensitive, {0, 1}, true, at(0, 3, 5)},
        {"match case skips", "ab", Qt::CaseSensitive, {0, 1}, true, at(2, 3, 5)},
        {"round the end", "ab", Qt::CaseSensitive, {2, 4}, true, at(0, 0, 2)},
        {"back from the end", "ab", Qt::CaseInsensitive, {2, 5}, false, at(2, 3, 5)},
        {"back ends before the start", "ab", Qt::CaseInsensitive, {2, 4}, false, at(0, 3, 5)},
        {"back round the start", "ab", Qt::CaseSensitive, {0, 1}, false, at(2, 3, 5)},
        {"Cyrillic, any case", "АБОНЕНТ", Qt::CaseInsensitive, {1, 1}, true, at(1, 8, 15)},
        {"Cyrillic, case kept", "Абонент", Qt::CaseSensitive, {1, 1}, true, at(1, 0, 7)},
        {"only match, from inside it", "Абонент а", Qt::CaseSensitive, {1, 3}, true, at(1, 0, 9)},
        {"none", "abc", Qt::CaseInsensitive, {0, 0}, true, std::nullopt},
        {"none backward", "abc", Qt::CaseInsensitive, {0, 0}, false, std::nullopt},
        {"nothing to look for", "", Qt::CaseInsensitive, {0, 0}, true, std::nullopt},
        {"never across a line break", "Ab\n", Qt::CaseInsensitive, {0, 0}, true, std::nullopt},
        {"a place past the end", "xx", Qt::CaseInsensitive, {9, 9}, true, at(2, 0, 2)},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const MemoSearch search{QString::fromUtf8(c.Needle), c.Case};
        EXPECT_EQ(FindInMemo(text, search, c.From, c.Forward, TCodePage::Windows1251), c.Expected);
    }
}

TEST(MemoSearchTest, MarksEveryMatchOfALine) {
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
    const MemoSearch aa{QStringLiteral("aa"), Qt::CaseInsensitive};
    // Matches do not overlap: after 0 to 2 the scan goes on at 2, finds "aA" up to 4, and the last
    // letter is left over.
    EXPECT_EQ(MatchesInLine("aaaAa", aa, TCodePage::Windows1251), (Ranges{{0, 2}, {2, 4}}));
    EXPECT_EQ(MatchesInLine("a", aa, TCodePage::Windows1251), Ranges{});
    EXPECT_EQ(MatchesInLine("aa", {}, TCodePage::Windows1251), Ranges{});
    // A control byte or the unassigned one takes its one place like any other.
    const MemoSearch word{QStringLiteral("вход"), Qt::CaseInsensitive};
    // The tab and \x98 take places 0 and 1, so the word starts at 2. Dropping either while
    // decoding would shift the marks.
    EXPECT_EQ(MatchesInLine("\t\x98\xC2\xF5\xEE\xE4", word, TCodePage::Windows1251),
              (Ranges{{2, 6}}));
}

// A day's lines: the one match near the end is found from the top, either way round.
TEST(MemoSearchTest, FindsTheOneMatchInADaysLines) {
    constexpr qsizetype Lines = 300000;
    QByteArray bytes;
    // A line takes at most 46 bytes with its CR LF, so 50 each spares the array from growing.
    bytes.reserve(Lines * 50);
    for (qsizetype i = 0; i < Lines; ++i) {
        bytes += "22.12.26 09:15 2" + QByteArray::number(i % 100) + " 01 OUT 849512345";
        bytes += i == Lines - 7 ? " \xC8\xE2\xE0\xED\xEE\xE2\r\n" : " 00:03:12\r\n";
    }
    const TMemoText text = TextOf(bytes);
    const MemoSearch name{QStringLiteral("иванов"), Qt::CaseInsensitive};
    const qsizetype line = Lines - 7;
    // The name ends its line and has one byte per letter in Windows-1251, so it starts 6 bytes
    // before the end: 36 in a line of 42.
    const qsizetype at = text.Line(line).size() - 6;
    const std::optional<MemoMatch> expected = MemoMatch{{line, at}, {line, at + 6}};
    EXPECT_EQ(FindInMemo(text, name, {0, 0}, true, TCodePage::Windows1251), expected);
    EXPECT_EQ(FindInMemo(text, name, {0, 0}, false, TCodePage::Windows1251), expected);
    // One byte into the match is too late to find it going forward, so the search passes the end
    // and comes all the way round to the same line.
    EXPECT_EQ(FindInMemo(text, name, {line, at + 1}, true, TCodePage::Windows1251), expected);
}

// The device's code page: the same call records in CP866 and in UTF-8 (where a character
// takes two or four bytes, and a stray byte one), found and marked by their bytes.
TEST(MemoSearchTest, FindsInTheCodePageTheMemoShows) {
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
    const MemoSearch name{QStringLiteral("иванов"), Qt::CaseInsensitive};
    // "Вызов Иванов" in CP866.
    const QByteArray dos = "\x82\xEB\xA7\xAE\xA2 \x88\xA2\xA0\xAD\xAE\xA2";
    EXPECT_EQ(MatchesInLine(dos, name, TCodePage::Cp866), (Ranges{{6, 12}}));
    // The same bytes read as other letters in Windows-1251, so the page passed in has to decide
    // the match.
    EXPECT_EQ(MatchesInLine(dos, name, TCodePage::Windows1251), Ranges{});

    // "\u263A \U0001F4DE \xFF Иванов, ИВАНОВ" in UTF-8: the names at bytes 11 and 25.
    const QByteArray utf8 = "\xE2\x98\xBA \xF0\x9F\x93\x9E \xFF "
                            "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2, "
                            "\xD0\x98\xD0\x92\xD0\x90\xD0\x9D\xD0\x9E\xD0\x92";
    // The first sign takes 3 bytes, the second 4 and the stray \xFF one; with three spaces that
    // makes 11. Six letters of two bytes end at 23, and the comma and space put the second name at
    // 25.
    EXPECT_EQ(MatchesInLine(utf8, name, TCodePage::Utf8), (Ranges{{11, 23}, {25, 37}}));
    const TMemoText text = TextOf("first\r\n" + utf8);
    const auto at = [](qsizetype from, qsizetype to) {
        return std::optional<MemoMatch>(MemoMatch{{1, from}, {1, to}});
    };
    EXPECT_EQ(FindInMemo(text, name, {0, 0}, true, TCodePage::Utf8), at(11, 23));
    // Byte 12 is the second half of the first name's first letter, so that name is already passed
    // and the one at 25 is found.
    EXPECT_EQ(FindInMemo(text, name, {1, 12}, true, TCodePage::Utf8), at(25, 37));
    EXPECT_EQ(FindInMemo(text, name, {1, 25}, false, TCodePage::Utf8), at(11, 23));
    // This sign is two UTF-16 units in the QString but four bytes in the memo, and the range has
    // to come back in bytes: 4 to 8.
    const MemoSearch phone{QString::fromUtf8("\xF0\x9F\x93\x9E"), Qt::CaseSensitive};
    EXPECT_EQ(FindInMemo(text, phone, {0, 0}, true, TCodePage::Utf8), at(4, 8));
}

} // namespace
} // namespace ostrel::test
