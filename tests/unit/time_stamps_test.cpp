/*
 * Feeds chunks of bytes, each with a kind of end and an arrival time, through the fake port and
 * compares the recorded log byte for byte. Every StampCase is run twice through Record, once with
 * time stamps and once without, so the same input shows what the option adds and that it changes
 * nothing else. The remaining tests cover a chunk without an arrival time, the day's copy, the
 * text of a stamp and the search for line ends that splitting into lines rests on.
 */
#include "engine/line_ends.h"
#include "engine/time_stamps.h"
#include "engine_fixture.h"

namespace ostrel::test {
namespace {

// A QDateTime made without a zone is local time, and stamps are written in local time, so the
// expected texts hold in whatever zone the tests run.
std::int64_t Ms(int hour, int minute, int second, int ms) {
    return QDateTime(QDate(2026, 12, 22), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

// All bytes of a literal, zero bytes included.
template <std::size_t N> QByteArray Bytes(const char (&text)[N]) {
    // N counts the literal's closing zero, hence N - 1. The explicit length keeps zero bytes
    // inside the text, where a plain C string would end.
    return QByteArray(text, qsizetype(N - 1));
}

struct Chunk {
    QByteArray Bytes;
    TChunkEnd End;
    std::int64_t ArrivedMs;
};

const std::int64_t First = Ms(10, 15, 3, 250);
const std::int64_t Second = Ms(10, 15, 4, 7);
// Macros, not constants, so that they join with the literals beside them, as in T1 "ABC\r\n". T1
// spells out First and T2 Second, whose 7 ms are padded to 007.
#define T1 "22.12.2026 10:15:03.250 "
#define T2 "22.12.2026 10:15:04.007 "

struct StampCase {
    const char* Name;
    std::vector<Chunk> Chunks;
    QByteArray Unstamped; // the log with the option off, as it always was
    QByteArray Stamped;
};

class TimeStampTest : public EngineTest, public ::testing::WithParamInterface<StampCase> {
protected:
    QByteArray Record(bool stamps) {
        // Starts from the current settings and changes one field, so that the log's folder and the
        // other options stay as the fixture set them.
        LogSettings log = engine->GetLogSettings();
        log.TimeStamps = stamps;
        engine->SetLogSettings(log);
        engine->ChangeState(TRecordCommand::rcStart);
        for (const Chunk& chunk : GetParam().Chunks)
            port->Deliver(chunk.Bytes, chunk.End, chunk.ArrivedMs);
        engine->ChangeState(TRecordCommand::rcStop);
        return ReadFile(DefaultLog("20040305"));
    }
};

TEST_P(TimeStampTest, EachLineStartGetsItsChunksArrivalAndTheBytesStayAsTheyCame) {
    EXPECT_EQ(Record(true), GetParam().Stamped);
    // The memo (and so the day's copy) holds what the log holds, without the line ends.
    EXPECT_EQ(view.MemoText(), GetParam().Stamped);
}

TEST_P(TimeStampTest, WithTheOptionOffTheLogIsAsBefore) {
    EXPECT_EQ(Record(false), GetParam().Unstamped);
}

using enum TChunkEnd;

// A Quiet end closes a line still open, so "B" is logged as "B\r\n"; a Full end leaves it open and
// the next chunk goes on without a stamp. In CrLfSplitBetweenChunks the line feed of the second
// chunk still belongs to A's line, so T2 comes after it, before B. An empty Quiet chunk ends the
// open line too, without adding an empty one. A Report first ends the open line, then stands on
// one of its own.
INSTANTIATE_TEST_SUITE_P(
    Chunks, TimeStampTest,
    ::testing::Values(StampCase{"OneLine", {{"ABC\r\n", Quiet, First}}, "ABC\r\n", T1 "ABC\r\n"},
                      StampCase{"LinesOfOneChunk",
                                {{"A\r\nB\nC\rD\r\n", Quiet, First}},
                                "A\r\nB\nC\rD\r\n",
                                T1 "A\r\n" T1 "B\n" T1 "C\r" T1 "D\r\n"},
                      StampCase{"EmptyLineInside",
                                {{"A\r\n\r\nB", Quiet, First}},
                                "A\r\n\r\nB\r\n",
                                T1 "A\r\n" T1 "\r\n" T1 "B\r\n"},
                      StampCase{"FullChunkGoesOnWithoutAStamp",
                                {{"CALL 0012", Full, First}, {" DUR 5\r\n", Quiet, Second}},
                                "CALL 0012 DUR 5\r\n",
                                T1 "CALL 0012 DUR 5\r\n"},
                      StampCase{"LineStartingInTheNextChunkHasThatChunksTime",
                                {{"A\r\nB\r\n", Full, First}, {"C", Quiet, Second}},
                                "A\r\nB\r\nC\r\n",
                                T1 "A\r\n" T1 "B\r\n" T2 "C\r\n"},
                      StampCase{"CrLfSplitBetweenChunks",
                                {{"A\r", Full, First}, {"\nB", Quiet, Second}},
                                "A\r\nB\r\n",
                                T1 "A\r\n" T2 "B\r\n"},
                      StampCase{"QuietAfterFullEndsTheLine",
                                {{"AB", Full, First}, {"", Quiet, Second}, {"C", Quiet, Second}},
                                "AB\r\nC\r\n",
                                T1 "AB\r\n" T2 "C\r\n"},
                      StampCase{"ReportIsALineOfItsOwn",
                                {{"AB", Full, First}, {"Comm Event: CE_FRAME", Report, Second}},
                                "AB\r\nComm Event: CE_FRAME\r\n",
                                T1 "AB\r\n" T2 "Comm Event: CE_FRAME\r\n"},
                      StampCase{"BytesAfterTheStampUnchanged",
                                {{Bytes("\0\xC0\xFF\t\r\n"), Quiet, First}},
                                Bytes("\0\xC0\xFF\t\r\n"),
                                Bytes(T1 "\0\xC0\xFF\t\r\n")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EngineTest, ChunkOfUnknownArrivalIsStampedWithTheClocksTime) {
    clock.Set(QDateTime(QDate(2004, 3, 5), QTime(23, 59, 58, 5)));
    SetLogSetting("cbxTimeStamps_Checked", QStringLiteral("1"));
    engine->ChangeState(TRecordCommand::rcStart);
    // Receive passes no arrival time here, so the stamp comes from the clock set above; 5 ms
    // become 005.
    Receive("X");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "05.03.2004 23:59:58.005 X\r\n");
}

TEST_F(EngineTest, StampedLinesReachTheDaysCopy) {
    SetLogSetting("cbxTimeStamps_Checked", QStringLiteral("1"));
    engine->ChangeState(TRecordCommand::rcStart);
    port->Deliver("A\r\nB", TChunkEnd::Quiet, First);
    // Called while the recording still runs: the copy must hold the lines so far without waiting
    // for a stop.
    engine->SaveDoubleLog();
    EXPECT_EQ(ReadFile(DefaultLog("20040305", ".txt")), T1 "A\r\n" T1 "B\r\n");
}

TEST(TimeStampText, IsLocalTimeToTheMillisecond) {
    // Each part has a fixed width, and the closing space belongs to the stamp, so the line's bytes
    // can follow directly.
    EXPECT_EQ(TimeStampText(Ms(0, 0, 0, 0)), "22.12.2026 00:00:00.000 ");
    EXPECT_EQ(TimeStampText(Ms(23, 59, 59, 999)), "22.12.2026 23:59:59.999 ");
}

// Line ends found a word at a time: at every place in a word and across words, beside bytes
// just above and below CR and LF, as a byte-by-byte search finds them.
TEST(LineEnds, FoundAtEveryPlaceAsByteByByte) {
    // The plain search to compare with. It gives the size when nothing is found, as FindLineEnd
    // gives its end pointer.
    const auto byByte = [](const QByteArray& text, qsizetype from) {
        for (qsizetype at = from; at < text.size(); ++at)
            if (text[at] == '\r' || text[at] == '\n')
                return at;
        return text.size();
    };
    for (const char end : {'\r', '\n'}) {
        // Zero and the bytes with the top bit set are here because arithmetic on whole words can
        // take such bytes for a match.
        for (const char around : {'\x0b', '\x0c', '\x0e', '\0', '\x80', '\xff', 'a'}) {
            // Up to 40 bytes make five words of eight, with every possible remainder after the
            // last full word.
            for (qsizetype size = 0; size <= 40; ++size) {
                // A place equal to the size puts no line end in the text, so the search has to run
                // to the end.
                for (qsizetype place = 0; place <= size; ++place) {
                    QByteArray text(size, around);
                    if (place < size)
                        text[place] = end;
                    const char* const data = text.constData();
                    // Moving the start covers every alignment, and starts beyond the line end,
                    // which must not find it.
                    for (qsizetype from = 0; from <= size; ++from) {
                        ASSERT_EQ(FindLineEnd(data + from, data + size) - data, byByte(text, from))
                            << int(end) << " " << int(around) << " " << size << " " << place;
                    }
                    EXPECT_EQ(CountLineEnds(text), place < size ? 1 : 0);
                }
            }
        }
    }
    // CR LF counts once: "ab\r\n", "cd\n", the two lone "\r" and the last "\r\n" make five.
    EXPECT_EQ(CountLineEnds(QByteArrayLiteral("ab\r\ncd\n\r\rxxxxxxxxxxxxxxxxx\r\n")), 5);
}

} // namespace
} // namespace ostrel::test
