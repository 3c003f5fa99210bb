/*
 * Drives the recording engine by commands while texts arrive from a test port, then compares two
 * results: the memo lines held by the view, without their final line ends, and the bytes of the
 * day's log file. The first tests hand over whole texts with Receive. The later ones call
 * port->Deliver with a chunk and the way it ended, which decides whether its line stays open for
 * the next chunk. Each test gives rcStart before it sends text, and the log is looked for under
 * 20040305.
 */
#include "engine_fixture.h"

namespace ostrel::test {
namespace {

// All bytes of a literal, zero bytes included.
template <std::size_t N> QByteArray Bytes(const char (&text)[N]) {
    // N also counts the zero that ends a literal, so N - 1 is the length of the text itself:
    // "\0AB" has N = 4 and gives 3 bytes. A QByteArray made from the pointer alone would stop at
    // the first zero byte and lose the rest.
    return QByteArray(text, qsizetype(N - 1));
}

// One text with the two forms it must take. MemoLine has lost its whole run of trailing CR and LF;
// Logged is the same bytes with exactly one CR LF behind them.
struct ReceivedCase {
    const char* Name;
    QByteArray Received;
    QByteArray MemoLine;
    QByteArray Logged;
};

class ReceivedTextTest : public EngineTest, public ::testing::WithParamInterface<ReceivedCase> {};

TEST_P(ReceivedTextTest, ReachesMemoAndLogWithoutTrailingLineEnds) {
    const ReceivedCase c = GetParam();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive(c.Received);

    // Asserted because the next line reads the first element. A text of nothing but line ends
    // still gives one memo line, an empty one.
    ASSERT_EQ(view.Memo.size(), 1u);
    EXPECT_EQ(view.Memo[0], c.MemoLine);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), c.Logged);
}

// Only the end of a text is trimmed: the CR LF between A and B stays, and the LF after B becomes
// CR LF in the log. The names end up in the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReceivedTextTest,
    ::testing::Values(
        ReceivedCase{"TrailingCrLfCr", "ABC\r\n\r", "ABC", "ABC\r\n"},
        ReceivedCase{"OnlyLineEnds", "\r\n\r\n", "", "\r\n"},
        ReceivedCase{"ZeroByteInside", Bytes("CALL 0012\0 DUR\r\n"), Bytes("CALL 0012\0 DUR"),
                     Bytes("CALL 0012\0 DUR\r\n")},
        ReceivedCase{"ZeroByteFirst", Bytes("\0AB"), Bytes("\0AB"), Bytes("\0AB\r\n")},
        ReceivedCase{"InnerLineEndsStay", "A\r\nB\n", "A\r\nB", "A\r\nB\r\n"},
        ReceivedCase{"BytesAreNotConverted", "\xC0\xE1\xFF", "\xC0\xE1\xFF", "\xC0\xE1\xFF\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EngineTest, TextIsDroppedWhilePausedAndAfterAStop) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("one");
    engine->ChangeState(TRecordCommand::rcPause);
    Receive("lost while paused");
    engine->ChangeState(TRecordCommand::rcResume);
    Receive("two");
    engine->ChangeState(TRecordCommand::rcStop);
    Receive("late after the stop");

    EXPECT_EQ(view.Memo, (std::vector<QByteArray>{"one", "two"}));
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "one\r\ntwo\r\n");
}

// The day's log has to be opened for appending at each start. Truncating it at the second or the
// third rcStart would lose the lines written before.
TEST_F(EngineTest, RecordingsOfOneDayAppendToOneFile) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("first run");
    engine->ChangeState(TRecordCommand::rcStop);
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("after a restart of the recording");
    engine->ChangeState(TRecordCommand::rcStop);
    Restart();
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("after a restart of the program");
    engine->ChangeState(TRecordCommand::rcStop);

    EXPECT_EQ(
        ReadFile(DefaultLog("20040305")),
        "first run\r\nafter a restart of the recording\r\nafter a restart of the program\r\n");
}

TEST_F(EngineTest, LinesLandAtTheEndWhenAnotherProgramWritesMeanwhile) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("ours 1");
    {
        // The end of this block destroys the QFile, which flushes and closes it, so these bytes
        // are in the file before the next text comes. If the engine then wrote at the place where
        // its own last line ended, offset 8, it would overwrite them.
        QFile other(DefaultLog("20040305"));
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("theirs\r\n");
    }
    Receive("ours 2");
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "ours 1\r\ntheirs\r\nours 2\r\n");
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

TEST_F(EngineTest, AStopWritesWhatThePortHadAlreadyReadAndIgnoresItsLastHangup) {
    engine->ChangeState(TRecordCommand::rcStart);
    Receive("handled");
    // Text that was read but not yet handed over when the stop comes must be written before the
    // log closes. The hangup behind it must not mark the port as lost, because the recording is
    // ending anyway.
    port->Pending = {"read just before the stop"};
    port->PendingHangup = true;
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "handled\r\nread just before the stop\r\n");
    EXPECT_FALSE(engine->PortLost());
    EXPECT_EQ(engine->State(), TRecordState::rsStopped);
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// Chunks as the component hands them over, and what the memo and the log must hold.
struct ChunkedCase {
    const char* Name;
    // Full leaves the line open and the next chunk goes on with it, Quiet ends the line, and
    // Report first ends an open line and then takes one for itself.
    std::vector<std::pair<QByteArray, TChunkEnd>> Chunks;
    std::vector<QByteArray> Memo;
    QByteArray Logged;
};

class ChunkedTextTest : public EngineTest, public ::testing::WithParamInterface<ChunkedCase> {};

TEST_P(ChunkedTextTest, FullChunksLeaveTheirLineOpenForTheNext) {
    const ChunkedCase c = GetParam();
    engine->ChangeState(TRecordCommand::rcStart);
    for (const auto& [bytes, end] : c.Chunks)
        port->Deliver(bytes, end);
    // The recording is still running here, so the last chunk of the case must have ended the line,
    // not a stop.
    EXPECT_EQ(view.Memo, c.Memo);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), c.Logged);
}

constexpr TChunkEnd Full = TChunkEnd::Full;
constexpr TChunkEnd Quiet = TChunkEnd::Quiet;
constexpr TChunkEnd Report = TChunkEnd::Report;

// In the first case "re" waits in the open line until "c2" makes it rec2, so the two chunks give
// one memo line. An empty Quiet chunk adds CR LF after "whole", but none after "rec2\r\n", which
// already ends with one.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkedTextTest,
    ::testing::Values(
        ChunkedCase{"ARecordCutAtTheChunkSizeIsOneLine",
                    {{"rec1\r\nre", Full}, {"c2\r\n", Quiet}},
                    {"rec1\r\nrec2"},
                    "rec1\r\nrec2\r\n"},
        ChunkedCase{"FullChunksAreWrittenAsTheyCame",
                    {{"ab\r\n", Full}, {"cd\r", Full}, {"ef\r\n", Quiet}},
                    {"ab\r\ncd\ref"},
                    "ab\r\ncd\ref\r\n"},
        ChunkedCase{"RecordsThatFillTheChunkExactlyGetNoEmptyLine",
                    {{"rec1\r\nrec2\r\n", Full}, {"", Quiet}},
                    {"rec1\r\nrec2"},
                    "rec1\r\nrec2\r\n"},
        ChunkedCase{
            "ALineEndCutInTwoIsOne", {{"rec1\r", Full}, {"\n", Quiet}}, {"rec1"}, "rec1\r\n"},
        ChunkedCase{"AnEmptyQuietChunkEndsTheOpenLine",
                    {{"whole", Full}, {"", Quiet}, {"next", Quiet}},
                    {"whole", "next"},
                    "whole\r\nnext\r\n"},
        ChunkedCase{
            "AReportStandsOnALineOfItsOwn",
            {{"half a rec", Full}, {"Comm Event: CE_FRAME, EvtMask = 8", Report}, {"ord", Quiet}},
            {"half a rec", "Comm Event: CE_FRAME, EvtMask = 8", "ord"},
            "half a rec\r\nComm Event: CE_FRAME, EvtMask = 8\r\nord\r\n"},
        ChunkedCase{"TheQuietAfterAReportAddsNoLine",
                    {{"half", Full}, {"Comm Event: CE_FRAME, EvtMask = 8", Report}, {"", Quiet}},
                    {"half", "Comm Event: CE_FRAME, EvtMask = 8"},
                    "half\r\nComm Event: CE_FRAME, EvtMask = 8\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EngineTest, APauseAndAStopEndTheOpenLine) {
    engine->ChangeState(TRecordCommand::rcStart);
    port->Deliver("before the pause", TChunkEnd::Full);
    engine->ChangeState(TRecordCommand::rcPause);
    // This chunk is dropped whole. Had the pause left the line open, the text could turn up behind
    // "before the pause", or the first chunk after the resume could join that line.
    port->Deliver(" dropped", TChunkEnd::Quiet);
    engine->ChangeState(TRecordCommand::rcResume);
    port->Deliver("before the stop", TChunkEnd::Full);
    engine->ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "before the pause\r\nbefore the stop\r\n");
    EXPECT_EQ(view.Memo, (std::vector<QByteArray>{"before the pause", "before the stop"}));
}

} // namespace
} // namespace ostrel::test
