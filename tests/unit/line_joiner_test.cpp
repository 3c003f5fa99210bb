/*
 * Feeds a LineJoiner sequences of chunks and line ends and compares the memo calls and log bytes
 * it yields with those expected. Each case runs its inputs in order on one joiner, so what one
 * chunk leaves behind (an open line, a held CR, an LF owed after a day's end) acts on the next.
 * The test body plays the recording's part: it asks whether the chunk ends nothing, ends an open
 * line ahead of a report, then joins, and reads the texts only after a join that returned true.
 */
#include "engine/line_joiner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ostrel {
namespace {

// What happens to the joiner: a chunk that ended as the port said, or the recording ending
// the open line itself (a pause or a stop; a day's end).
enum class Step { Quiet, Full, Report, Pause, DayEnds };

struct Input {
    Step What;
    // Left empty for Pause and DayEnds, which the loop handles without looking at the bytes.
    QByteArray Bytes;
};

struct JoinCase {
    const char* Name;
    std::vector<Input> Inputs;
    // The memo's calls, each "+" (a new line) or "~" (the last line goes on) and its text.
    std::vector<QByteArray> Memo;
    // The log over all inputs in one piece, the CR LF that the test itself adds at a pause, a
    // day's end or a report included.
    QByteArray Log;
    QByteArray Stamp = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// JoinCase; without it a failure would dump the parameter's raw bytes.
void PrintTo(const JoinCase& joinCase, std::ostream* out) {
    *out << joinCase.Name;
}

// All bytes of a literal, zero bytes included.
template <std::size_t N> QByteArray Bytes(const char (&text)[N]) {
    // N counts the literal's closing zero: "a\0b\0" has N = 5 and gives 4 bytes, where a plain
    // const char* conversion would stop after "a".
    return QByteArray(text, qsizetype(N - 1));
}

// Pause and DayEnds would come out as Quiet here, so the caller must deal with them first.
TChunkEnd EndOf(Step step) {
    return step == Step::Full     ? TChunkEnd::Full
           : step == Step::Report ? TChunkEnd::Report
                                  : TChunkEnd::Quiet;
}

class LineJoinerTest : public ::testing::TestWithParam<JoinCase> {};

// Drives the joiner as the recording does: our CR LF wherever an open line is ended.
TEST_P(LineJoinerTest, ChunksBecomeMemoAndLogText) {
    LineJoiner lines;
    std::vector<QByteArray> memo;
    QByteArray log;
    for (const Input& input : GetParam().Inputs) {
        if (input.What == Step::Pause || input.What == Step::DayEnds) {
            // True means a line was open and needs its CR LF in the log. The argument matters when
            // a CR is held: after "abc\r" a day's end swallows the LF of the next "\ndef", while a
            // pause leaves "\nx" whole.
            if (lines.EndLine(input.What == Step::DayEnds))
                log += "\r\n";
            continue;
        }
        const TChunkEnd end = EndOf(input.What);
        // Only the size is passed, so an empty quiet chunk is skipped when no line is open, but
        // after a full chunk it must go on to Join, where it ends the line.
        if (lines.EndsNothing(input.Bytes.size(), end))
            continue;
        // EndLine changes the joiner, so the order in the condition keeps it to reports. It has to
        // run before Join: "abc" then gets its line end ahead of "error".
        if (end == TChunkEnd::Report && lines.EndLine())
            log += "\r\n";
        if (!lines.Join(input.Bytes, end, GetParam().Stamp))
            continue;
        // Both texts belong to the chunk just joined. For "abc\r" and then "\ndef\r\n" the memo
        // gets "+abc" and "~\r\ndef": the held CR comes with the second chunk, and the last line
        // end goes to the log alone.
        memo.push_back((lines.ContinuesLine() ? "~" : "+") + lines.MemoText());
        log += lines.LogText();
        EXPECT_EQ(lines.LineOpen(), end == TChunkEnd::Full);
    }
    EXPECT_EQ(memo, GetParam().Memo);
    EXPECT_EQ(log, GetParam().Log);
}

using enum Step;

// The case names become parts of the test names, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineJoinerTest,
    ::testing::Values(JoinCase{"QuietChunkIsALineItsLineEndsTrimmed",
                               {{Quiet, "abc\r\n\r\n\n"}},
                               {"+abc"},
                               "abc\r\n"},
                      JoinCase{"LineEndsInsideAChunkStay",
                               {{Quiet, "a\rb\nc\r\nd"}},
                               {"+a\rb\nc\r\nd"},
                               "a\rb\nc\r\nd\r\n"},
                      JoinCase{"ZeroBytesAreData",
                               {{Quiet, Bytes("a\0b\0")}},
                               {Bytes("+a\0b\0")},
                               Bytes("a\0b\0\r\n")},
                      JoinCase{"FullChunksGoOnTheSameLine",
                               {{Full, "abc"}, {Full, "def"}, {Quiet, "gh"}},
                               {"+abc", "~def", "~gh"},
                               "abcdefgh\r\n"},
                      JoinCase{"CrLfSplitAcrossChunksIsOneLineEnd",
                               {{Full, "abc\r"}, {Quiet, "\ndef\r\n"}},
                               {"+abc", "~\r\ndef"},
                               "abc\r\ndef\r\n"},
                      JoinCase{"HeldLineEndGoesAheadOfTheLinesRest",
                               {{Full, "ab\r"}, {Full, "cd"}, {Quiet, ""}},
                               {"+ab", "~\rcd", "~"},
                               "ab\rcd\r\n"},
                      JoinCase{"HeldLineEndIsTrimmedWhenTheLineEndsNext",
                               {{Full, "abc\r\n"}, {Full, "\r\n"}, {Quiet, ""}},
                               {"+abc", "~", "~"},
                               "abc\r\n"},
                      JoinCase{"EmptyQuietWithNoLineOpenEndsNothing",
                               {{Quiet, ""}, {Quiet, "a"}, {Quiet, ""}},
                               {"+a"},
                               "a\r\n"},
                      JoinCase{"ReportEndsTheOpenLineAndIsALineOfItsOwn",
                               {{Full, "abc\r"}, {Report, "error\r\n"}, {Quiet, "\nx"}},
                               {"+abc", "+error", "+\nx"},
                               "abc\r\nerror\r\n\nx\r\n"},
                      JoinCase{"PauseEndsTheOpenLineAndItsHeldEndsGo",
                               {{Full, "abc\r"}, {Pause, {}}, {Quiet, "\nx"}, {Pause, {}}},
                               {"+abc", "+\nx"},
                               "abc\r\n\nx\r\n"},
                      JoinCase{"DayEndAtACrLeavesTheNextLfToItsLineEnd",
                               {{Full, "abc\r"}, {DayEnds, {}}, {Quiet, "\ndef"}},
                               {"+abc", "+def"},
                               "abc\r\ndef\r\n"},
                      JoinCase{"DayEndAtACrAndAnLfAloneAfterItIsNothing",
                               {{Full, "abc\r"}, {DayEnds, {}}, {Quiet, "\n"}, {Quiet, "x"}},
                               {"+abc", "+x"},
                               "abc\r\nx\r\n"},
                      JoinCase{"OnlyTheFirstLfAfterADayEndIsItsOwn",
                               {{Full, "abc\r"}, {DayEnds, {}}, {Quiet, "\n\nx"}, {Quiet, "\ny"}},
                               {"+abc", "+\nx", "+\ny"},
                               "abc\r\n\nx\r\n\ny\r\n"},
                      JoinCase{"DayEndAfterAWholeCrLfOwesNoLf",
                               {{Full, "abc\r\n"}, {DayEnds, {}}, {Quiet, "\nx"}},
                               {"+abc", "+\nx"},
                               "abc\r\n\nx\r\n"},
                      JoinCase{"StampBeforeEachLineThatStartsAndNotOnAContinuedOne",
                               {{Full, "ab\r\ncd"}, {Quiet, "ef\r\ngh\r\n"}},
                               {"+S ab\r\nS cd", "~ef\r\nS gh"},
                               "S ab\r\nS cdef\r\nS gh\r\n",
                               "S "}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ostrel
