// What a received line costs the main window's memo as the memo fills up over a day, and the
// memory the memo holds: the real window, shown on the offscreen platform unless another is
// named, fed through its view's AddMemoLine as the engine feeds it.

#include "bench/bench_io.h"
#include "bench/bench_window.h"
#include "bench/call_records.h"
#include "controls/memo.h"
#include "engine/engine.h"
#include "fakes/fake_comm_port.h"
#include "fakes/manual_clock.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::bench {

namespace {

using Microseconds = std::chrono::duration<double, std::micro>;
using test::PaintCounter;

// 73 bytes of printed fields, a space and a six-byte word make 80. MemoLines throws if a line
// comes out at another size.
constexpr int LineSize = 80;
constexpr qsizetype DistinctLines = 1000; // cycled, so that the bench's own copy stays small
// At the default batch of 100 this gives 20 batches per level for the median.
constexpr qsizetype TimedLines = 2000;
// Must ascend, each level at least TimedLines above the one before, because Run only ever adds
// lines: after 1 000 held and 2 000 timed, it adds 7 000 to reach 10 000, and later 88 000 to
// reach 100 000.
constexpr std::array<qsizetype, 3> FillLevels = {1'000, 10'000, 100'000};
// Must be one of FillLevels: Run looks up the level with this count and uses its memory reading.
constexpr qsizetype MemoryLines = 100'000;
constexpr double MemoryGoalMib = 60;
constexpr double MaxGrowth = 1.5; // of the cost per line from 1 000 to 100 000 lines held
constexpr double MiB = 1024.0 * 1024.0;
constexpr int MaxBatch = 100'000;

// Call records as the engine hands them to the window (no line end), each with a word in
// Windows-1251 in place of the record's padding.
std::vector<QByteArray> MemoLines() {
    constexpr int PrintedWidth = 73;                     // the record's fields; spaces follow
    constexpr qsizetype DirectionAt = 25;                // 'O' outgoing, 'I' incoming
    // Both words are padded to six bytes, so the direction does not change the length of the line.
    const QByteArray outgoing = "\xC8\xF1\xF5\xEE\xE4 "; // "Исход "
    const QByteArray incoming = "\xC2\xF5\xEE\xE4  ";    // "Вход  "
    const CallRecords records = MakeCallRecords(DistinctLines);
    std::vector<QByteArray> lines;
    qsizetype begin = 0;
    // Each end is also where the next record begins. Cutting RecordWidth bytes from the start
    // leaves the line end out.
    for (const qsizetype end : records.LineEnds) {
        const QByteArray record = records.Bytes.mid(begin, RecordWidth);
        begin = end;
        QByteArray line =
            record.left(PrintedWidth) + ' ' + (record.at(DirectionAt) == 'O' ? outgoing : incoming);
        // Checks the layout the constants above assume: the total length, and that what the word
        // replaces was blank. A changed record format stops the bench here instead of quietly
        // altering what is measured.
        if (line.size() != LineSize || record.mid(PrintedWidth).trimmed().size() != 0)
            throw std::logic_error("a call record does not have the expected layout");
        lines.push_back(std::move(line));
    }
    return lines;
}

// What one Feeder::Append call took. The two totals give the mean, the batch values the median.
struct Timing {
    std::chrono::nanoseconds Append{}; // in AddMemoLine
    std::chrono::nanoseconds Loop{};   // in the event loop after each batch: the paints
    std::vector<double> BatchUs;       // per line, of each whole batch
};

// Hands the view lines in batches, with the event loop run after each batch as it runs
// between the chunks the serial component posts.
class Feeder {
public:
    // Keeps only a reference, so the view must outlive the feeder.
    Feeder(EngineView& view, int batch) : FView(view), FBatch(batch) {}

    // Adds `count` lines and times each batch in two parts, the AddMemoLine calls and the event
    // loop after them. The last batch may be smaller, and its cost is divided by its own size: 2
    // 000 lines in batches of 300 make six of 300 and one of 200.
    Timing Append(qsizetype count) {
        Timing timing;
        while (count > 0) {
            const qsizetype batch = std::min<qsizetype>(count, FBatch);
            const Steady::time_point started = Steady::now();
            for (qsizetype i = 0; i < batch; ++i) {
                FView.AddMemoLine(FLines[std::size_t(FNext)]);
                // Wraps around after the last distinct line. The position carries over from call
                // to call, so the timed lines continue where the fill stopped.
                FNext = (FNext + 1) % qsizetype(FLines.size());
            }
            const Steady::time_point appended = Steady::now();
            QCoreApplication::processEvents();
            const Steady::time_point looped = Steady::now();
            timing.Append += appended - started;
            timing.Loop += looped - appended;
            timing.BatchUs.push_back(Microseconds(looped - started).count() / double(batch));
            count -= batch;
            FSent += batch;
        }
        return timing;
    }

    // Lines added since construction, filling and timed ones together. Run works out from it how
    // many are missing to the next level, and checks the memo's own count against it.
    qsizetype Sent() const { return FSent; }

private:
    EngineView& FView;
    int FBatch;
    std::vector<QByteArray> FLines = MemoLines();
    qsizetype FNext = 0;
    qsizetype FSent = 0;
};

struct Level {
    qsizetype Held = 0; // lines in the memo before the timed ones
    Timing Timed;
    int Paints = 0;
    std::int64_t Resident = 0; // with `Held` lines in the memo
};

// Divides by TimedLines whatever was appended, so it fits only a Timing from an Append of exactly
// that many: 10 ms become 5 us a line.
double PerLine(std::chrono::nanoseconds time) {
    return Microseconds(time).count() / double(TimedLines);
}

// The mean cost of a line, appending and event loop together; unlike the median, it takes in every
// disturbed batch.
double Total(const Level& level) {
    return PerLine(level.Timed.Append + level.Timed.Loop);
}

// Of the batches: a build or test running beside the bench spoils a few, not the figure.
double Median(const Level& level) {
    // Sorts a copy, so the level keeps its batches in the order they ran.
    std::vector<double> values = level.Timed.BatchUs;
    std::sort(values.begin(), values.end());
    // With an even count the two middle values are averaged: for 20 batches, those at 9 and 10. At
    // least one batch must have been timed.
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double Mib(std::int64_t bytes) {
    return double(bytes) / MiB;
}

struct Options {
    int Batch = 100;
    bool Hidden = false;
};

// parser.process() itself ends the program on --help or an unknown option; a bad batch count is
// thrown.
Options ParseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures the cost of a line added to the main window's memo as it fills, and the "
        "memory the memo holds."));
    parser.addHelpOption();
    const QCommandLineOption batch(
        QStringLiteral("batch"),
        QStringLiteral("Lines added between two runs of the event loop (default 100)."),
        QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption hidden(
        QStringLiteral("hidden"),
        QStringLiteral("Never shows the window, as while it is hidden in the tray: the memo "
                       "paints nothing, which leaves the memory of its text alone."));
    parser.addOptions({batch, hidden});
    parser.process(application);
    Options options;
    bool ok = false;
    options.Batch = parser.value(batch).toInt(&ok);
    if (!ok || options.Batch < 1 || options.Batch > MaxBatch)
        throw std::invalid_argument("--batch takes a count from 1 to " + std::to_string(MaxBatch));
    options.Hidden = parser.isSet(hidden);
    return options;
}

// For each fill level, tops the memo up untimed, notes the resident memory, then times TimedLines
// more. The exit code tells whether the run was valid, meaning no line missing and no error shown;
// a missed goal is only printed.
int Run(const Options& options) {
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder: " + folder.errorString().toStdString());
    const QString programFolder = folder.path() + u'/';
    const QString settingsFile = folder.filePath(QStringLiteral("ostrel.ini"));
    // A clock that stands still: no midnight clears the memo during the run.
    const test::ManualClock clock;
    PosixFileSystem files;
    // The window needs an engine, but no data passes through this one: the feeder calls the view
    // directly, so the figures leave out the engine's work. The clock and files it points to are
    // declared before it and so outlive it.
    TCEngine engine(EngineEnvironment{DefaultSettings(programFolder).Log,
                                      &clock,
                                      &files,
                                      [] { return std::make_unique<test::FakeCommPort>(); },
                                      {},
                                      {},
                                      {}});
    BenchWindow window(engine, settingsFile, programFolder, clock,
                       options.Hidden ? BenchWindow::Shown::No : BenchWindow::Shown::Yes);
    engine.SetView(&window.Main());
    EngineView& view = window.Main();
    // Watches the viewport and not the memo itself, since a Qt scroll area paints its contents
    // there.
    const PaintCounter painted(*window.Main().Memo->viewport());

    std::printf("memo append: %d-byte Windows-1251 call records through the main window's "
                "AddMemoLine,\n%lld timed at each fill level, the event loop run after every "
                "%d (platform %s%s)\n\n",
                LineSize, static_cast<long long>(TimedLines), options.Batch,
                qPrintable(QGuiApplication::platformName()),
                options.Hidden ? ", window never shown" : "");

    Feeder feeder(view, options.Batch);
    // Read after the feeder has built its distinct lines, so that the growth computed below does
    // not include them.
    const std::int64_t residentEmpty = ResidentBytes();
    std::vector<Level> levels;
    for (const qsizetype held : FillLevels) {
        // The fill's timing is dropped; only the lines appended after the memory reading count for
        // the level.
        feeder.Append(held - feeder.Sent());
        Level level;
        level.Held = held;
        level.Resident = ResidentBytes();
        // The counter runs on through the fills as well, so the level's own paints are a
        // difference.
        const int paintsBefore = painted.Paints();
        level.Timed = feeder.Append(TimedLines);
        level.Paints = painted.Paints() - paintsBefore;
        levels.push_back(level);
    }

    std::printf("%10s %10s %10s %10s %10s %8s %9s\n", "held", "append us", "loop us", "mean us",
                "median us", "paints", "RSS MiB");
    for (const Level& level : levels) {
        std::printf("%10lld %10.2f %10.2f %10.2f %10.2f %8d %9.1f\n",
                    static_cast<long long>(level.Held), PerLine(level.Timed.Append),
                    PerLine(level.Timed.Loop), Total(level), Median(level), level.Paints,
                    Mib(level.Resident));
    }
    std::printf("held: lines in the memo before the timed ones; append: in AddMemoLine; "
                "loop: the event loop after each batch;\nmean: both, per line; median: of the "
                "batches, per line; RSS: with `held` lines\n");
    const Level& first = levels.front();
    const Level& last = levels.back();
    // Compares the fullest level with the emptiest: medians of 4 us at the first and 5 us at the
    // last give 1.25, which meets the goal.
    const double ratio = Median(last) / Median(first);
    std::printf("ratio %lldk/%lldk: %.2f of the medians (%.2f of the means)\n",
                static_cast<long long>(last.Held / 1000), static_cast<long long>(first.Held / 1000),
                ratio, Total(last) / Total(first));
    std::printf("goal: ratio near 1 (under %.1f): %s\n\n", MaxGrowth,
                ratio < MaxGrowth ? "met" : "MISSED");

    const auto atMemoryLines = std::find_if(
        levels.begin(), levels.end(), [](const Level& level) { return level.Held == MemoryLines; });
    const std::int64_t resident = atMemoryLines->Resident;
    std::printf("resident before the first line: %.1f MiB\n", Mib(residentEmpty));
    // The growth is spread over the lines held: 20 MiB more for 100 000 lines would print as 210
    // bytes a line.
    std::printf("resident with %lld lines: %.1f MiB (+%.1f MiB, %.0f bytes a line)\n",
                static_cast<long long>(MemoryLines), Mib(resident), Mib(resident - residentEmpty),
                double(resident - residentEmpty) / double(MemoryLines));
    std::printf("resident with %lld lines: %.1f MiB; peak %.1f MiB\n",
                static_cast<long long>(feeder.Sent()), Mib(ResidentBytes()),
                Mib(PeakResidentBytes()));
    std::printf("goal: under %.0f MiB resident with %lld lines: %s\n", MemoryGoalMib,
                static_cast<long long>(MemoryLines),
                Mib(resident) < MemoryGoalMib ? "met" : "MISSED");

    bool valid = true;
    // Has to come before ClearMemo below, which takes the lines away. If lines had been dropped or
    // merged, the fill levels above would not be what they claim.
    if (window.MemoLines() != feeder.Sent()) {
        std::printf("the memo holds %lld lines of the %lld added\n",
                    static_cast<long long>(window.MemoLines()),
                    static_cast<long long>(feeder.Sent()));
        valid = false;
    }
    // As at midnight: the day's lines go, and so should most of their memory.
    view.ClearMemo();
    // Lets the event loop handle what the clearing has posted before the memory is read again.
    QCoreApplication::processEvents();
    std::printf("resident after the memo is cleared, as at midnight: %.1f MiB\n",
                Mib(ResidentBytes()));
    for (const QString& error : window.Errors()) {
        std::printf("the window showed an error: %s\n", qPrintable(error));
        valid = false;
    }
    // Standard output is fully buffered when it goes to a file or a pipe, so the report is pushed
    // out before Run returns.
    std::fflush(stdout);
    return valid ? 0 : 1;
}

} // namespace

} // namespace ostrel::bench

// The options are parsed inside the callback because QCommandLineParser::process needs the
// application object, which is handed to it there.
int main(int argc, char** argv) {
    return ostrel::bench::RunWindowBenchmark(
        "memo_append", argc, argv, [](const QApplication& application) {
            return ostrel::bench::Run(ostrel::bench::ParseOptions(application));
        });
}
