/*
 * Exercises a memo's text, the wrapping of its lines into rows, and the index that leads from rows
 * back to lines. The text tests edit a TMemoText and compare the lines or bytes that come out. The
 * wrapping tests first pin layouts written out by hand, then check on random lines that the ways
 * to lay out and to count rows agree. The last test plays the same edits on a TMemoRows and on a
 * plain vector of row counts, from which the right answers can be summed anew. Both random
 * generators have fixed seeds, so a failure repeats on the next run.
 */
#include "controls/memo_rows.h"
#include "controls/memo_text.h"
#include "controls/memo_wrap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

std::vector<QByteArray> Lines(const TMemoText& text) {
    std::vector<QByteArray> lines;
    for (qsizetype i = 0; i < text.LineCount(); ++i)
        lines.push_back(text.Line(i));
    return lines;
}

// Each row's bytes, with the cells a row's start offset lands on.
std::vector<QByteArray> RowTexts(const QByteArray& line, int columns) {
    std::vector<QByteArray> texts;
    // Begin and End are byte offsets, End exclusive. A line feed that breaks a row lies between
    // two rows and is in neither text.
    for (const MemoRow& row : WrapLine(line, columns))
        texts.push_back(line.mid(row.Begin, row.End - row.Begin));
    return texts;
}

} // namespace

TEST(MemoTextTest, InsertBreaksLinesAndKeepsTheTailAfterTheLastPiece) {
    TMemoText text;
    EXPECT_EQ(text.Insert({0, 0}, {"head tail"}), (MemoPosition{0, 9}));
    // Offset 5 is just after the blank: "head " takes "one", and "three " takes the old "tail".
    // The returned place is the end of the inserted text, not of its line.
    const MemoPosition end = text.Insert({0, 5}, {"one", "two", "three "});
    EXPECT_EQ(end, (MemoPosition{2, 6}));
    EXPECT_EQ(Lines(text), (std::vector<QByteArray>{"head one", "two", "three tail"}));
    // A place past the text is taken as its end.
    EXPECT_EQ(text.Insert({9, 99}, {"!"}), (MemoPosition{2, 11}));
}

TEST(MemoTextTest, RemoveJoinsTheLinesAroundTheRemovedText) {
    TMemoText text;
    text.Insert({0, 0}, {"alpha", "beta", "gamma", "delta"});
    text.Remove({2, 3}, {0, 2}); // either order
    EXPECT_EQ(Lines(text), (std::vector<QByteArray>{"alma", "delta"}));
    text.Remove({0, 4}, {1, 0}); // just the line break
    EXPECT_EQ(Lines(text), (std::vector<QByteArray>{"almadelta"}));
    // The end is exclusive: offsets 1 and 2, "lm", go.
    text.Remove({0, 1}, {0, 3});
    EXPECT_EQ(Lines(text), (std::vector<QByteArray>{"aadelta"}));
}

TEST(MemoTextTest, BetweenJoinsLinesWithTheGivenBreak) {
    TMemoText text;
    text.Insert({0, 0}, {"first", "second", "third"});
    EXPECT_EQ(text.Between({2, 2}, {0, 3}, "\n"), QByteArray("st\nsecond\nth"));
    EXPECT_EQ(text.Between({1, 1}, {1, 4}, "\n"), QByteArray("eco"));
    // Offset 6 is the end of "second", so the range holds no text, just the one break.
    EXPECT_EQ(text.Between({1, 6}, {2, 0}, "|"), QByteArray("|"));
}

TEST(MemoTextTest, BytesEndEveryLineWithCrLfButTheEmptyLastOne) {
    TMemoText text;
    EXPECT_EQ(text.Bytes(), QByteArray());
    // Two empty pieces are one break: an ended empty line, then the empty last line.
    text.Insert({0, 0}, {"", ""});
    EXPECT_EQ(text.Bytes(), QByteArray("\r\n"));
    // Insert() does not look for breaks inside a piece, so this CR and LF stay within one line.
    // The last line is no longer empty and so gets its CR LF.
    text.Insert(text.End(), {"A\rB\nC"});
    EXPECT_EQ(text.Bytes(), QByteArray("\r\nA\rB\nC\r\n"));
    text.Clear();
    EXPECT_EQ(text.LineCount(), 1);
    EXPECT_EQ(text.Bytes(), QByteArray());
}

TEST(MemoTextTest, SplitAtCrLfLeavesLoneLineEndsInTheirPiece) {
    EXPECT_EQ(SplitAtCrLf(""), (std::vector<QByteArray>{""}));
    EXPECT_EQ(SplitAtCrLf("A\r\nB\nC\rD"), (std::vector<QByteArray>{"A", "B\nC\rD"}));
    EXPECT_EQ(SplitAtCrLf("\r\n\r\n"), (std::vector<QByteArray>{"", "", ""}));
    // The pair is the second CR with the first LF; the CR before it and the LF after it stay as
    // text.
    EXPECT_EQ(SplitAtCrLf("\r\r\n\n"), (std::vector<QByteArray>{"\r", "\n"}));
    EXPECT_EQ(SplitAtCrLf("A\r"), (std::vector<QByteArray>{"A\r"}));
    EXPECT_EQ(SplitAtCrLf("\r\rA\r\n\r"), (std::vector<QByteArray>{"\r\rA", "\r"}));
    // The length is given because a QByteArray built from the bare literal would stop at the zero
    // byte.
    EXPECT_EQ(SplitAtCrLf(QByteArray("A\0\r\nB", 5)),
              (std::vector<QByteArray>{QByteArray("A\0", 2), "B"}));
}

// A layout written out by hand: Line wrapped at Columns cells gives Rows. Blanks may hang past the
// edge, so a row's text can be longer than Columns.
struct WrapCase {
    const char* Name;
    QByteArray Line;
    int Columns;
    std::vector<QByteArray> Rows;
};

class MemoWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(MemoWrapTest, RowsAreAsTheUserReadsThem) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(RowTexts(c.Line, c.Columns), c.Rows);
    EXPECT_EQ(CountRows(c.Line, c.Columns), int(c.Rows.size()));
}

// At 9 columns "one two " takes 8 cells and "three" no longer fits, so the row breaks after the
// blank and keeps it. Twelve letters without a blank are cut at the column into 5, 5 and 2. Blanks
// at the end of a line add no row, but a line feed there does.
INSTANTIATE_TEST_SUITE_P(
    Lines, MemoWrapTest,
    testing::Values(WrapCase{"empty", "", 10, {""}},
                    WrapCase{"fits exactly", "0123456789", 10, {"0123456789"}},
                    WrapCase{
                        "breaks after the last blank", "one two three", 9, {"one two ", "three"}},
                    WrapCase{"word longer than a row", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
                    WrapCase{"blanks hang at the edge", "abcde   fg", 5, {"abcde   ", "fg"}},
                    WrapCase{"trailing blanks add no row", "abcde   ", 5, {"abcde   "}},
                    WrapCase{"lone LF breaks the row", "ab\ncd", 10, {"ab", "cd"}},
                    WrapCase{"LF at the end leaves an empty row", "ab\n", 10, {"ab", ""}},
                    WrapCase{"blanks before a LF", "abcde  \nx", 5, {"abcde  ", "x"}},
                    WrapCase{"tab reaches the next stop", "a\tb", 9, {"a\tb"}},
                    WrapCase{"tab in the last cell", "abcdefg\tx", 8, {"abcdefg\t", "x"}},
                    WrapCase{"tab past the edge hangs", "abcdefgh\tx", 8, {"abcdefgh\t", "x"}},
                    WrapCase{"one column", "abc", 1, {"a", "b", "c"}}),
    [](const testing::TestParamInfo<WrapCase>& info) {
        std::string name = info.param.Name;
        // gtest accepts letters, digits and underscores in these names, and they must still differ
        // after the replacement. The cast is needed because isalnum() is undefined for a negative
        // char.
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(MemoWrapTest, CellsAndOffsetsMeetAtCellBoundaries) {
    const QByteArray line = "ab\tcd";
    const MemoRow row{0, line.size()};
    EXPECT_EQ(CellsBefore(line, row, 2), 2);
    // The tab starts at cell 2 and fills up to the next stop, so the offset after it is at cell
    // MemoTabCells.
    EXPECT_EQ(CellsBefore(line, row, 3), MemoTabCells);
    EXPECT_EQ(CellsBefore(line, row, 5), MemoTabCells + 2);
    // A position between cells goes to the nearer character boundary. A tab is one character, so
    // its middle decides for all its cells.
    EXPECT_EQ(OffsetAtCell(line, row, 0.4), 0);
    EXPECT_EQ(OffsetAtCell(line, row, 0.6), 1);
    EXPECT_EQ(OffsetAtCell(line, row, 3.0), 2); // the near half of the tab
    EXPECT_EQ(OffsetAtCell(line, row, 6.0), 3);
    EXPECT_EQ(OffsetAtCell(line, row, 40.0), 5);

    // At a wrap the offset belongs to the row it starts.
    const std::vector<MemoRow> rows = WrapLine("one two three", 9);
    // Row 0 is "one two ", offsets 0 to 7. Offset 13 is the end of the line and still belongs to
    // the last row.
    EXPECT_EQ(RowOf(rows, 7), 0u);
    EXPECT_EQ(RowOf(rows, 8), 1u);
    EXPECT_EQ(RowOf(rows, 13), 1u);
}

// Rows of single-byte text are found by searching for their ends; stepping a character at
// a time, as UTF-8 is laid out, must give the same rows for ASCII, and counting them the
// same number, in either code page.
TEST(MemoWrapTest, SearchedRowsAgreeWithRowsStepped) {
    std::mt19937 random(5);
    const std::vector<QByteArray> pieces = {"a", "b", "word", " ", "  ", "\t", "\n", "\r", "\r\n"};
    const std::vector<QByteArray> wide = {"\xD0\xB6", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF",
                                          "\xD0"};
    for (int i = 0; i < 4000; ++i) {
        QByteArray line;
        const int length = int(random() % 40);
        // A piece is added whole, so a line may pass the length by up to three bytes; length 0
        // tests the empty line.
        while (line.size() < length)
            line += pieces[random() % pieces.size()];
        const int columns = 1 + int(random() % 24);
        const std::vector<MemoRow> stepped = WrapLine(line, columns, true);
        const std::vector<MemoRow> searched = WrapLine(line, columns, false);
        // The loop below indexes both vectors with one number, so unequal sizes must end the test
        // here.
        ASSERT_EQ(searched.size(), stepped.size()) << line.toStdString() << " at " << columns;
        for (std::size_t row = 0; row < stepped.size(); ++row) {
            ASSERT_EQ(searched[row].Begin, stepped[row].Begin) << line.toStdString();
            ASSERT_EQ(searched[row].End, stepped[row].End) << line.toStdString();
        }
        ASSERT_EQ(CountRows(line, columns), int(searched.size())) << line.toStdString();

        // UTF-8 characters take a cell for their bytes: counted as they are laid out.
        QByteArray mixed = line;
        // The + 1 lets a piece go in at the very end. An offset may also fall inside a character
        // added before, which breaks it up.
        for (int k = int(random() % 4); k > 0; --k)
            mixed.insert(qsizetype(random() % (mixed.size() + 1)), wide[random() % wide.size()]);
        ASSERT_EQ(CountRows(mixed, columns, true), int(WrapLine(mixed, columns, true).size()))
            << mixed.toStdString();
        ASSERT_EQ(CountRows(mixed, columns), int(WrapLine(mixed, columns).size()))
            << mixed.toStdString();
    }
}

// Row starts after any mix of edits agree with counting them out line by line.
TEST(MemoRowsTest, StartsFollowEveryEdit) {
    TMemoRows rows;
    // Rows taken by each line, at least 1 in every edit below.
    std::vector<int> model;
    std::mt19937 random(7);
    const auto check = [&] {
        std::int64_t start = 0;
        ASSERT_EQ(rows.LineCount(), qsizetype(model.size()));
        for (std::size_t line = 0; line < model.size(); ++line) {
            ASSERT_EQ(rows.FirstRow(qsizetype(line)), start);
            // Asks for the line's last row, which exists because no count is 0.
            ASSERT_EQ(rows.LineAtRow(start + model[line] - 1), qsizetype(line));
            start += model[line];
        }
        ASSERT_EQ(rows.Total(), start);
    };
    for (int step = 0; step < 400; ++step) {
        const int count = 1 + int(random() % 4);
        // With no lines left, % 0 would be undefined; at is then unused, as the switch takes the
        // append.
        const qsizetype at = model.empty() ? 0 : qsizetype(random() % model.size());
        switch (model.empty() ? 0 : random() % 4) {
        case 0:
            rows.Append(count);
            model.push_back(count);
            break;
        case 1:
            rows.Set(at, count);
            model[std::size_t(at)] = count;
            break;
        case 2:
            rows.Insert(at, {count, 1});
            model.insert(model.begin() + at, {count, 1});
            break;
        case 3: {
            // One or two lines go: the end is exclusive and held to the line count when at is the
            // last line.
            const qsizetype last = std::min<qsizetype>(at + 2, qsizetype(model.size()));
            rows.Erase(at, last);
            model.erase(model.begin() + at, model.begin() + last);
            break;
        }
        }
        // Edits pile up between checks, so the index is also read after several changes at once.
        if (step % 7 == 0)
            check();
    }
    check();
    EXPECT_EQ(rows.LineAtRow(rows.Total() + 5), rows.LineCount() - 1);
}
