// How fast and how late lines arriving on a serial port reach the log: the program's real
// receive path (reader thread, event loop, engine, log file) over a pseudo-terminal, with
// `cat` over another pseudo-terminal as the baseline. With --window the program's main
// window, shown (offscreen unless another platform is named), shows every chunk as well, and
// a run paced at a serial line's speed tells whether it keeps up.

#include "bench/bench_io.h"
#include "bench/bench_window.h"
#include "bench/call_records.h"
#include "bench/log_follower.h"
#include "bench/recorder.h"
#include "serial/read_thread.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ostrel::bench {

namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;
using Milliseconds = std::chrono::duration<double, std::milli>;
// When line i is due, counted from the first.
using Schedule = std::function<Steady::duration(qsizetype line)>;

constexpr auto QuietTime = 250ms; // the serial component's read interval time-out
constexpr double MiB = 1024.0 * 1024.0;
constexpr auto LinePeriod = 10ms; // 100 lines per second
constexpr qsizetype BurstSize = 10;
constexpr auto BurstPeriod = 300ms; // a burst takes well under a millisecond to write
constexpr auto CatStartTime = 100ms;
constexpr double MaxMib = 1024;
constexpr qsizetype MaxLines = 10'000'000;
constexpr qlonglong WindowBaud = 256'000;
constexpr qlonglong MaxBaud = 100'000'000;
constexpr int BitsPerByte = 10; // start bit, eight data bits, stop bit
constexpr int MaxSeconds = 3600;
constexpr auto BaudDrainTime = 10s; // allowed after the last byte for the log to catch up

// The defaults stand only until ParseOptions runs: it overwrites every number from the parser,
// whose own default strings repeat these values. A changed default has to be changed in both
// places.
struct Options {
    double Mib = 32;
    qsizetype PacedLines = 2000;
    qsizetype BurstLines = 200;
    RecorderView View = RecorderView::Counting;
    qlonglong Baud = 0; // 0: no run at a line's speed
    int Seconds = 20;
};

// The feeder thread fills this in while the main thread waits. No lock guards it, so it is read
// only after the block that holds the feeder has joined it. Error is an errno value, 0 for
// success. Cpu stays zero when an exception cut the feeding short.
struct FeedResult {
    int Error = 0;
    std::chrono::nanoseconds Cpu{};
};

// Shared by RunOstrel and RunCat so that both print in one table. RunCat leaves QuietWait, Chunks,
// ProcessCpu and FeederCpu at zero; its Cpu is that of the child process instead.
struct Throughput {
    Seconds Wall{};
    Seconds QuietWait{};  // of the wall time, spent waiting for quiet before the last chunk
    Seconds Cpu{};        // of the receiving side only
    Seconds ProcessCpu{}; // the whole process, feeder included
    Seconds FeederCpu{};
    std::int64_t Chunks = 0;
    Comparison Check;
    std::string Problem; // why the run does not count; empty when it does
};

// Ms can hold fewer values than Lines, because a line without both time stamps adds none. The
// values have the quiet time already taken off and are not clamped, so one handed over early would
// be negative.
struct Latencies {
    std::vector<double> Ms; // of every line that arrived
    qsizetype Lines = 0;
    Comparison Check;
    std::string Problem;
};

// A run paced at a serial line's speed.
struct LineRate {
    // Worked out from the speed and the length of the run, not chosen by the user.
    qsizetype Lines = 0;
    std::int64_t Sent = 0;
    std::int64_t Logged = -1; // bytes in the log
    qsizetype MemoLines = -1; // without a window, none
    Seconds Wall{};           // from the first byte to the last chunk handled, or the time-out
    Seconds Drain{};          // of the wall time, after the last byte was written
    Seconds ProcessCpu{};
    Seconds FeederCpu{};
    Comparison Check;
    std::string Problem;
};

// In milliseconds. Each figure is one of the measured values, never a mean of two.
struct Spread {
    double P50 = 0;
    double P99 = 0;
    double Max = 0;
};

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// Rounds up, so that a timer set from the result does not fire before the limit: 1.2 ms becomes 2
// ms, where a plain cast would give 1 ms.
std::chrono::milliseconds Ceil(Steady::duration duration) {
    return std::chrono::ceil<std::chrono::milliseconds>(duration);
}

// Queued, so that the engine has written the chunk that reached the goal before the loop
// ends; safe from any thread.
void QuitSoon(QEventLoop& loop) {
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
}

// Returns at once; the shot fires from within the running loop. The loop is also the timer's
// context object, so when a run ends early and the loop is destroyed, the pending shot goes with
// it.
void QuitAfter(QEventLoop& loop, Steady::duration limit) {
    QTimer::singleShot(Ceil(limit), &loop, &QEventLoop::quit);
}

// Runs on the feeder thread. An exception that left a thread's function would end the program, so
// a system error is turned into the same kind of number that WriteAll returns.
FeedResult FeedAll(int master, const QByteArray& bytes, const std::stop_token& stop) {
    FeedResult result;
    try {
        // The clock counts the calling thread only, so both readings have to be taken here on the
        // feeder and not by the code that starts it.
        const auto cpuBefore = ThreadCpuTime();
        result.Error = WriteAll(master, bytes.constData(), std::size_t(bytes.size()), stop);
        result.Cpu = ThreadCpuTime() - cpuBefore;
    } catch (const std::system_error& error) {
        result.Error = error.code().value();
    }
    return result;
}

// Sends each line when it is due and notes when its last byte was handed to the terminal.
int FeedPaced(int master, const CallRecords& records, const Schedule& due,
              std::vector<Steady::time_point>& written, const std::stop_token& stop) {
    const Steady::time_point start = Steady::now();
    qsizetype begin = 0;
    for (qsizetype line = 0; line < records.LineCount(); ++line) {
        std::this_thread::sleep_until(start + due(line));
        // LineEnds holds the offset just past each line, so a line runs from the end of the one
        // before it up to its own end.
        const qsizetype end = records.LineEnds[std::size_t(line)];
        if (const int error =
                WriteAll(master, records.Bytes.constData() + begin, std::size_t(end - begin), stop);
            error != 0)
            return error;
        // `written` must already have an entry for each line, since nothing is appended here.
        // After an error the remaining entries keep the value they came with, which callers use to
        // tell lines that were never sent.
        written[std::size_t(line)] = Steady::now();
        begin = end;
    }
    return 0;
}

// Empty also for a feeder stopped at the time limit: the time-out is the one to report.
std::string FeedProblem(int error) {
    if (error == 0 || error == ECANCELED)
        return {};
    return "writing to the terminal failed: " + ErrorText(error);
}

// The first reason the recording's figures do not count.
std::string RecordingProblem(const Recorder& recorder, const QString& logFile) {
    // Called after the run, once the feeding itself has been found in order. Only one reason is
    // reported, so the order of the tests decides which.
    if (!recorder.View().WriteFailure().isEmpty())
        return recorder.View().WriteFailure().toStdString();
    if (recorder.Window() && !recorder.Window()->Errors().isEmpty())
        return "the window showed an error: " + recorder.Window()->Errors().front().toStdString();
    if (recorder.PortLost())
        return "the engine lost the port";
    // The runs compare only the file that was current at the start. Had the name changed, the rest
    // of the bytes would be in another file and would look lost.
    if (recorder.LogFile() != logFile)
        return "the log moved to the next day's file during the run";
    return {};
}

// Pushes all records through the recording as fast as the terminal takes them. The loop ends in
// one of three ways: the view has counted all the content, the feeder failed, or the limit ran
// out. Which one it was is worked out afterwards from the feeder's error and the view's count.
Throughput RunOstrel(const CallRecords& records, Steady::duration limit, RecorderView view) {
    QEventLoop loop; // first: it outlives everything that may still ask it to quit
    Recorder recorder(view);
    const QString logFile = recorder.LogFile();
    // The goal leaves out CR and LF because the view counts without them. Line breaks added on the
    // way to the log then cannot make the goal appear reached too early.
    const std::int64_t content = ContentSize(records.Bytes.constData(), records.Bytes.size());
    // Set before the feeder starts, so that the chunk that completes the content cannot go by
    // without a goal to meet.
    recorder.View().NotifyAt(content, [&loop] { QuitSoon(loop); });
    QuitAfter(loop, limit);

    Throughput result;
    FeedResult fed;
    const auto cpuBefore = ProcessCpuTime();
    const Steady::time_point started = Steady::now();
    {
        // Only a failure ends the loop from here. After a successful write, bytes are still on
        // their way through the reader and the engine, and quitting then would cut off the end of
        // the log.
        const std::jthread feeder([&](const std::stop_token& stop) {
            fed = FeedAll(recorder.Master(), records.Bytes, stop);
            if (fed.Error != 0)
                QuitSoon(loop);
        });
        loop.exec();
        // Wall and CPU time are read before the closing brace, because the jthread's destructor
        // asks the feeder to stop and then waits for it. That wait is not part of the receiving.
        result.Wall = Steady::now() - started;
        result.ProcessCpu = ProcessCpuTime() - cpuBefore;
    } // a feeder still writing after a time-out stops here
    result.FeederCpu = fed.Cpu;
    // The feeder shares the process with the receiver, so its time has to come off for the figure
    // to compare with cat's, which runs in a process of its own.
    result.Cpu = result.ProcessCpu - result.FeederCpu;
    result.Chunks = recorder.View().Chunks();
    // A chunk short of the read buffer (less its CR LF) was handed over only after the quiet
    // time; any but the last would have ended with a pause of the feeder, which never pauses.
    if (recorder.View().LastChunkSize() < qsizetype(TReadThread::ReadBufferSize) - 2)
        result.QuietWait = QuietTime;
    // From here on the first problem found is kept. A failed write comes first because it would
    // also explain missing bytes, and a time-out comes before the recording's own problems.
    result.Problem = FeedProblem(fed.Error);
    if (result.Problem.empty() && recorder.View().Content() < content)
        result.Problem = "the log did not get every byte in time";
    if (result.Problem.empty())
        result.Problem = RecordingProblem(recorder, logFile);
    // Done even when a problem was found, so that the table still shows how much was lost.
    result.Check = Compare(records.Bytes, ReadWholeFile(logFile));
    return result;
}

// The baseline: the same bytes from the same kind of feeder, copied from the terminal to a file by
// cat. There is no event loop here; the main thread watches the size of the output file instead.
Throughput RunCat(const CallRecords& records, Steady::duration limit) {
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder: " + folder.errorString().toStdString());
    const PtyMaster pty;
    // Held open: the raw settings stay, and bytes sent before cat opens the line wait for it.
    const FileHandle slave = OpenRawSlave(pty.SlavePath());
    const QString output = folder.filePath(QStringLiteral("cat.out"));
    // Taken before cat starts, so that only its time is left after the subtraction. Cat's start-up
    // is therefore in the CPU figure, although the wall clock begins only later.
    const auto childrenBefore = ChildrenCpuTime();
    ChildProcess cat({QByteArrayLiteral("cat"), QFile::encodeName(pty.SlavePath())}, output);
    // The clock is for copying, not for starting a program.
    std::this_thread::sleep_for(CatStartTime);

    Throughput result;
    FeedResult fed;
    // The main thread looks at this while the feeder is still running, hence the atomic. `fed`
    // itself is not to be read before the feeder has been joined.
    std::atomic<bool> feedFailed = false;
    bool catEnded = false;
    const Steady::time_point started = Steady::now();
    {
        const std::jthread feeder([&](const std::stop_token& stop) {
            fed = FeedAll(pty.Descriptor(), records.Bytes, stop);
            feedFailed = fed.Error != 0;
        });
        // Ends when the file has its full size, when feeding failed or when the limit is over. The
        // size is polled about every millisecond, so the wall time is no finer than that.
        while (FileSize(output) < records.Bytes.size() && !feedFailed &&
               Steady::now() - started < limit) {
            // Without this test a cat that ended early would keep the loop waiting for the whole
            // limit.
            if (cat.Exited()) {
                catEnded = true;
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        result.Wall = Steady::now() - started;
    }
    // Comes before the CPU reading and the comparison, so that both see a cat that has finished
    // its work.
    cat.Stop();
    result.Cpu = ChildrenCpuTime() - childrenBefore;
    result.Check = Compare(records.Bytes, ReadWholeFile(output));
    result.Problem = FeedProblem(fed.Error);
    if (result.Problem.empty() && catEnded)
        result.Problem = "cat ended before it had copied everything";
    if (result.Problem.empty() && FileSize(output) < records.Bytes.size())
        result.Problem = "cat did not copy every byte in time";
    // Stricter than for the program's own run, where extra breaks are only printed: a plain copy
    // has no reason to add any.
    if (result.Problem.empty() && result.Check.ExtraBreaks != 0)
        result.Problem = "cat's copy has different line breaks";
    return result;
}

// Measures how late each line is. The feeder notes when a line was written, the follower when it
// turned up in the log file, and the two lists are matched by line number. It needs at least one
// line, since the limit is taken from the last one.
Latencies RunPaced(const CallRecords& records, const Schedule& due, RecorderView view) {
    QEventLoop loop;
    Recorder recorder(view);
    const QString logFile = recorder.LogFile();
    // Made before the feeder, so that it is already watching when the first line comes. It
    // captures the loop by reference and is declared after it, so it is destroyed first.
    LogFollower follower(logFile, records.ContentEnds, [&loop] { QuitSoon(loop); });
    QuitAfter(loop, due(records.LineCount() - 1) + QuietTime + 10s);

    // Marked as not arrived from the start, so that a line the feeder never reached is not taken
    // for one written at time zero.
    std::vector<Steady::time_point> written(std::size_t(records.LineCount()),
                                            LogFollower::NotArrived);
    int feedError = 0;
    {
        const std::jthread feeder([&](const std::stop_token& stop) {
            feedError = FeedPaced(recorder.Master(), records, due, written, stop);
            if (feedError != 0)
                QuitSoon(loop);
        });
        loop.exec();
        // The follower is stopped before its arrivals are read further down, so the list no longer
        // changes by then.
        follower.Stop();
    }

    Latencies result;
    result.Lines = records.LineCount();
    const std::vector<Steady::time_point>& arrived = follower.Arrivals();
    for (std::size_t line = 0; line < written.size(); ++line) {
        // Both time stamps are needed. A line written at 1000 ms and seen in the log at 1262 ms
        // counts as 12 ms, because 250 ms of the difference is the reader waiting for quiet.
        if (arrived[line] != LogFollower::NotArrived && written[line] != LogFollower::NotArrived)
            result.Ms.push_back(Milliseconds(arrived[line] - written[line] - QuietTime).count());
    }
    result.Problem = FeedProblem(feedError);
    if (result.Problem.empty() && follower.Error() != 0)
        result.Problem = "following the log failed: " + ErrorText(follower.Error());
    // One missing line is enough to spoil the run: the percentiles would otherwise be taken over
    // the punctual lines alone and look better than they are.
    if (result.Problem.empty() && qsizetype(result.Ms.size()) < result.Lines)
        result.Problem = "not every line reached the log in time";
    if (result.Problem.empty())
        result.Problem = RecordingProblem(recorder, logFile);
    result.Check = Compare(records.Bytes, ReadWholeFile(logFile));
    return result;
}

// Call records sent as a serial line at `baud` brings them: each line written when its last
// byte would have arrived.
LineRate RunLineRate(qlonglong baud, int seconds, RecorderView view) {
    // 256000 baud makes 25600 bytes per second.
    const double bytesPerSecond = double(baud) / BitsPerByte;
    // The two extra bytes are the line's CR and LF, which take their time on the wire too.
    const Seconds lineTime((RecordWidth + 2) / bytesPerSecond);
    const auto lines = std::max<qsizetype>(1, std::llround(seconds / lineTime.count()));
    const CallRecords records = MakeCallRecords(lines);
    const Schedule due = [lineTime](qsizetype line) {
        return std::chrono::duration_cast<Steady::duration>((line + 1) * lineTime);
    };

    QEventLoop loop;
    Recorder recorder(view);
    const QString logFile = recorder.LogFile();
    const std::int64_t content = ContentSize(records.Bytes.constData(), records.Bytes.size());
    // The largest time point stands for "not yet". It lets the std::min after the loop choose the
    // current time when the goal was not reached.
    Steady::time_point handled = Steady::time_point::max();
    recorder.View().NotifyAt(content, [&loop, &handled] {
        // Noted here and not after the loop, because the queued quit is handled only later and
        // that delay would count as receiving time.
        handled = Steady::now();
        QuitSoon(loop);
    });
    QuitAfter(loop, due(lines - 1) + BaudDrainTime);

    LineRate result;
    result.Lines = lines;
    result.Sent = records.Bytes.size();
    std::vector<Steady::time_point> written(std::size_t(lines), LogFollower::NotArrived);
    int feedError = 0;
    std::chrono::nanoseconds feederCpu{};
    const auto cpuBefore = ProcessCpuTime();
    const Steady::time_point started = Steady::now();
    {
        // An exception must not leave the thread, so it becomes an error number as in FeedAll. The
        // thread's CPU time then stays zero.
        const std::jthread feeder([&](const std::stop_token& stop) {
            try {
                const auto threadBefore = ThreadCpuTime();
                feedError = FeedPaced(recorder.Master(), records, due, written, stop);
                feederCpu = ThreadCpuTime() - threadBefore;
            } catch (const std::system_error& error) {
                feedError = error.code().value();
            }
            if (feedError != 0)
                QuitSoon(loop);
        });
        loop.exec();
        const Steady::time_point ended = std::min(handled, Steady::now());
        result.Wall = ended - started;
        result.ProcessCpu = ProcessCpuTime() - cpuBefore;
    } // a feeder still writing after a time-out stops here
    // Needs both ends: the last line written and the goal reached. Otherwise the drain time stays
    // zero and the problem text tells what happened.
    if (written.back() != LogFollower::NotArrived && handled != Steady::time_point::max())
        result.Drain = handled - written.back();
    result.FeederCpu = feederCpu;
    // Without a window the count stays at -1, which makes PrintLineRate leave its line out.
    if (recorder.Window())
        result.MemoLines = recorder.Window()->MemoLines();
    result.Logged = FileSize(logFile);
    result.Problem = FeedProblem(feedError);
    if (result.Problem.empty() && recorder.View().Content() < content)
        result.Problem = "the log did not get every byte in time";
    if (result.Problem.empty())
        result.Problem = RecordingProblem(recorder, logFile);
    result.Check = Compare(records.Bytes, ReadWholeFile(logFile));
    return result;
}

// Takes its own copy because it sorts the values, while the caller's list stays in line order. No
// values give no spread, which PrintLatencies shows as dashes.
std::optional<Spread> SpreadOf(std::vector<double> values) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value that at least the fraction q of all values do not pass.
    const auto rank = [&values](double q) {
        // Ranks count from 1 and indexes from 0. With 10 values, 0.50 gives rank 5 and index 4,
        // and 0.99 gives 9.9, rounded up to rank 10 and index 9, the largest. The lower bound of 1
        // keeps the unsigned subtraction from wrapping round.
        const auto index = std::size_t(std::ceil(q * double(values.size())));
        return values[std::max<std::size_t>(index, 1) - 1];
    };
    return Spread{rank(0.50), rank(0.99), values.back()};
}

// The three overloads decide the exit status: a run with a problem or a damaged copy is still
// printed, but makes Run return 1.
bool Counts(const Throughput& run) {
    return run.Problem.empty() && run.Check.Intact();
}

bool Counts(const Latencies& run) {
    return run.Problem.empty() && run.Check.Intact();
}

bool Counts(const LineRate& run) {
    return run.Problem.empty() && run.Check.Intact();
}

// The fixed wait before the last chunk would weigh more the smaller the run is, so it is taken
// out. 32 MiB in 1.25 s with 0.25 s of quiet makes 32 MiB/s.
double Rate(const Throughput& run, double mib) {
    return mib / (run.Wall - run.QuietWait).count();
}

void PrintThroughput(const char* name, const Throughput& run, double mib) {
    const double cpu = run.Cpu.count();
    std::printf("%-8s %8.3f %8.3f %8.1f %8.3f %10.5f %8lld\n", name, run.Wall.count(),
                run.QuietWait.count(), Rate(run, mib), cpu, cpu / mib,
                static_cast<long long>(run.Check.Lost));
}

// Prints nothing for a run without findings. Lost bytes are missing here because the tables
// already have a column for them. A first difference of -1 means there is none.
void PrintChecks(const char* name, const Comparison& check, const std::string& problem) {
    if (!problem.empty())
        std::printf("%s: %s\n", name, problem.c_str());
    if (check.Surplus != 0)
        std::printf("%s: %lld bytes that were never sent\n", name,
                    static_cast<long long>(check.Surplus));
    if (check.FirstDifference != -1)
        std::printf("%s: content differs from byte %lld on\n", name,
                    static_cast<long long>(check.FirstDifference));
}

void PrintLatencies(const char* name, const Latencies& run) {
    std::printf("%-26s %6lld", name, static_cast<long long>(run.Lines));
    if (const std::optional<Spread> spread = SpreadOf(run.Ms))
        std::printf(" %8.1f %8.1f %8.1f", spread->P50, spread->P99, spread->Max);
    else
        std::printf(" %8s %8s %8s", "-", "-", "-");
    std::printf(" %8lld\n", static_cast<long long>(run.Check.Lost));
}

void PrintLineRate(qlonglong baud, int seconds, RecorderView view, const LineRate& run) {
    const double cpu = run.ProcessCpu.count();
    const double wall = run.Wall.count();
    std::printf("\nat %lld baud: %lld B/s for %d s, %s\n", baud, baud / BitsPerByte, seconds,
                view == RecorderView::Window ? "into the main window" : "without a window");
    std::printf("  sent:        %lld B in %lld lines\n", static_cast<long long>(run.Sent),
                static_cast<long long>(run.Lines));
    std::printf("  in the log:  %lld B\n", static_cast<long long>(run.Logged));
    std::printf("  lost:        %lld B\n", static_cast<long long>(run.Check.Lost));
    if (run.MemoLines >= 0)
        std::printf("  memo lines:  %lld\n", static_cast<long long>(run.MemoLines));
    std::printf("  wall:        %.3f s, of which %.3f s from the last byte written to the "
                "last chunk handled\n",
                wall, run.Drain.count());
    // A wall time of zero would make this a division by zero.
    std::printf("  CPU:         %.3f s per wall s (%.3f s; the feeder thread's %.3f s "
                "included)\n",
                wall > 0 ? cpu / wall : 0.0, cpu, run.FeederCpu.count());
}

// Zero passes, as it is the way to skip a run. An option left out goes through the same test with
// its default string. The exception ends up in main, which prints its text.
qsizetype ParseCount(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    const qlonglong value = parser.value(option).toLongLong(&ok);
    if (!ok || value < 0 || value > MaxLines)
        throw std::invalid_argument("--" + option.names().front().toStdString() +
                                    " takes a line count from 0 to " + std::to_string(MaxLines));
    return qsizetype(value);
}

Options ParseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures how fast and how late lines arriving on a serial port reach "
                       "the log, with cat as the baseline."));
    parser.addHelpOption();
    const QCommandLineOption mib(QStringLiteral("mib"),
                                 QStringLiteral("MiB sent in the throughput run (default 32)."),
                                 QStringLiteral("N"), QStringLiteral("32"));
    const QCommandLineOption paced(
        QStringLiteral("paced-lines"),
        QStringLiteral("Lines sent at 100 lines/s (default 2000, 0 skips)."), QStringLiteral("N"),
        QStringLiteral("2000"));
    const QCommandLineOption bursts(
        QStringLiteral("burst-lines"),
        QStringLiteral("Lines sent in bursts of 10 every 300 ms (default 200, 0 skips)."),
        QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption window(
        QStringLiteral("window"),
        QStringLiteral("Shows every chunk in the program's main window as well (offscreen "
                       "unless QT_QPA_PLATFORM names another platform)."));
    // Has no default string, unlike the other numbers, because its default depends on --window.
    // That is why it is tested with isSet below.
    const QCommandLineOption baud(
        QStringLiteral("baud"),
        QStringLiteral("Adds a run paced as a serial line at N baud brings the records, N/10 "
                       "bytes per second (default 256000 with --window, else 0: none)."),
        QStringLiteral("N"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Length of the paced run (default 20)."),
                                     QStringLiteral("S"), QStringLiteral("20"));
    parser.addOptions({mib, paced, bursts, window, baud, seconds});
    parser.process(application); // ends the program for --help and unknown options

    Options options;
    bool ok = false;
    options.Mib = parser.value(mib).toDouble(&ok);
    // Written as a negation so that "nan", which parses as a number but fails every comparison, is
    // refused as well.
    if (!ok || !(options.Mib > 0) || options.Mib > MaxMib)
        throw std::invalid_argument("--mib takes a size above 0 and up to " +
                                    std::to_string(int(MaxMib)));
    options.PacedLines = ParseCount(parser, paced);
    options.BurstLines = ParseCount(parser, bursts);
    if (parser.isSet(window))
        options.View = RecorderView::Window;
    // The view must be settled before this line. An explicit --baud replaces the value afterwards,
    // so --window with --baud 0 does without the paced run.
    options.Baud = options.View == RecorderView::Window ? WindowBaud : 0;
    if (parser.isSet(baud)) {
        options.Baud = parser.value(baud).toLongLong(&ok);
        if (!ok || options.Baud < 0 || options.Baud > MaxBaud)
            throw std::invalid_argument("--baud takes a speed from 0 to " +
                                        std::to_string(MaxBaud));
    }
    options.Seconds = parser.value(seconds).toInt(&ok);
    if (!ok || options.Seconds < 1 || options.Seconds > MaxSeconds)
        throw std::invalid_argument("--seconds takes a time from 1 to " +
                                    std::to_string(MaxSeconds));
    return options;
}

// Makes the runs one after the other, since running together they would compete for the processor
// and spoil each other's times. A run that does not count does not stop the later ones; it only
// clears `valid`.
int Run(const Options& options) {
    const auto lines = std::max<qsizetype>(1, std::llround(options.Mib * MiB / (RecordWidth + 2)));
    const CallRecords records = MakeCallRecords(lines);
    // The size actually sent, which differs a little from the one asked for because only whole
    // lines are made. The rates and the limit are based on it.
    const double mib = double(records.Bytes.size()) / MiB;
    // Two seconds per MiB, rounded up to whole seconds, on top of a fixed 20 s: 1.3 MiB gives 2.6
    // s, so 3 s, and a limit of 23 s.
    const Steady::duration limit = 20s + std::chrono::ceil<std::chrono::seconds>(mib * 2s);
    std::printf("receive path: %.1f MiB of %d-byte call records (%lld lines), files in %s\n", mib,
                RecordWidth + 2, static_cast<long long>(lines), qPrintable(QDir::tempPath()));
    if (options.View == RecorderView::Window)
        std::printf("ostrel: every chunk also shown in the main window (platform %s)\n",
                    qPrintable(QGuiApplication::platformName()));
    std::printf("\n");

    const Throughput ostrel = RunOstrel(records, limit, options.View);
    const Throughput cat = RunCat(records, limit);
    std::printf("%-8s %8s %8s %8s %8s %10s %8s\n", "run", "wall s", "quiet s", "MiB/s", "CPU s",
                "CPU s/MiB", "lost B");
    PrintThroughput("ostrel", ostrel, mib);
    PrintThroughput("cat", cat, mib);
    std::printf("ostrel/cat throughput: %.2f\n", Rate(ostrel, mib) / Rate(cat, mib));
    std::printf("quiet s: the wait for %lld ms of quiet before the last, partial chunk; "
                "MiB/s leaves it out\n",
                static_cast<long long>(QuietTime.count()));
    std::printf("CPU s: ostrel's process less the feeder thread (%.3f s - %.3f s); cat's own\n",
                ostrel.ProcessCpu.count(), ostrel.FeederCpu.count());
    std::printf("ostrel: %lld chunks, %lld extra line breaks\n",
                static_cast<long long>(ostrel.Chunks),
                static_cast<long long>(ostrel.Check.ExtraBreaks));
    PrintChecks("ostrel", ostrel.Check, ostrel.Problem);
    PrintChecks("cat", cat.Check, cat.Problem);
    bool valid = Counts(ostrel) && Counts(cat);

    // The results are collected first and printed afterwards, so that the table stays in one piece
    // with the findings below it.
    std::vector<std::pair<const char*, Latencies>> paced;
    if (options.PacedLines > 0) {
        paced.emplace_back("100 lines/s",
                           RunPaced(
                               MakeCallRecords(options.PacedLines),
                               [](qsizetype line) { return line * LinePeriod; }, options.View));
    }
    if (options.BurstLines > 0) {
        paced.emplace_back("bursts of 10, 300 ms apart",
                           RunPaced(
                               MakeCallRecords(options.BurstLines),
                               [](qsizetype line) { return line / BurstSize * BurstPeriod; },
                               options.View));
    }
    if (!paced.empty()) {
        std::printf("\nlatency: log arrival - last byte written - %lld ms quiet time\n",
                    static_cast<long long>(QuietTime.count()));
        std::printf("%-26s %6s %8s %8s %8s %8s\n", "run", "lines", "p50 ms", "p99 ms", "max ms",
                    "lost B");
    }
    for (const auto& [name, run] : paced)
        PrintLatencies(name, run);
    for (const auto& [name, run] : paced) {
        PrintChecks(name, run.Check, run.Problem);
        valid = valid && Counts(run);
    }

    if (options.Baud > 0) {
        const LineRate run = RunLineRate(options.Baud, options.Seconds, options.View);
        PrintLineRate(options.Baud, options.Seconds, options.View, run);
        PrintChecks("paced run", run.Check, run.Problem);
        valid = valid && Counts(run);
    }
    std::fflush(stdout);
    // 1 means that the figures were printed but at least one run does not count. Main returns 2
    // when an exception ended the program.
    return valid ? 0 : 1;
}

} // namespace

} // namespace ostrel::bench

// The arguments are searched by hand because the parser needs an application object, and the kind
// of object depends on the answer.
int main(int argc, char** argv) {
    // Widgets need the full application object; without them the run keeps the core one.
    const bool window = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::strcmp(argument, "--window") == 0;
    });
    // Must come before the application object is made, since QApplication picks its platform in
    // its constructor.
    if (window)
        ostrel::bench::UseOffscreenUnlessSet();
    const std::unique_ptr<QCoreApplication> application =
        window ? std::make_unique<QApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    try {
        return ostrel::bench::Run(ostrel::bench::ParseOptions(*application));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "receive_path: %s\n", error.what());
        return 2;
    }
}
