// The built program as a user runs it, measured from outside: call records written into a
// pseudo-terminal as fast as it takes them, with `cat` on the same kind of terminal as the
// baseline. Headless, and with the window (on the X server of DISPLAY when set, e.g.
//     Xvfb :7 &
//     DISPLAY=:7 build/bench/program_throughput
// offscreen otherwise). Each figure is the median of the runs; CPU and peak memory are the
// program's own process, read from /proc. --long-minutes feeds a serial line's pace instead
// and prints the program's memory every minute.

#include "bench/bench_io.h"
#include "bench/call_records.h"
#include "bench/process_stats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace ostrel::bench {

namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

constexpr double MiB = 1024.0 * 1024.0;
constexpr double MaxMib = 1024;
constexpr int MaxRuns = 99;
constexpr int MaxMinutes = 7 * 24 * 60;
constexpr int BitsPerByte = 10; // start bit, eight data bits, stop bit
// Lines of 80 bytes in whole chunks of 2048: no chunk waits for quiet, the last one included.
constexpr qsizetype LinesPerWholeChunks = 128;
constexpr int ReadyTimeoutMs = 20'000;
constexpr int ExitTimeoutMs = 120'000;
constexpr auto PollPeriod = 1ms;
constexpr auto LineEndWait = 2s; // the quiet that ends the last line, and some
constexpr auto AttachTime = 1s;  // for a tool to attach to the program

enum class Mode { Cat, Headless, Window };

// The parser has its own defaults for --mib, --runs and --baud, and ParseOptions overwrites these
// three with what it returns. A default changed here has to be changed there too.
struct Options {
    double Mib = 32;
    int Runs = 3;
    bool Headless = true;
    bool Window = true;
    bool DayCopy = true; // the program keeps the day's text for its .txt copy
    int LongMinutes = 0; // 0: the throughput runs
    qlonglong Baud = 115'200;
    QString Attach; // run with the program's pid once its port is open
    QString Program = QStringLiteral(OSTREL_BINARY);
};

// What Measure hands to Summarise. A run whose subject did not get ready comes back with Problem
// set and its times at zero, so Problem has to be looked at before the figures are used.
struct Run {
    Seconds Wall{};
    Seconds Cpu{};
    std::int64_t PeakResident = 0;
    std::int64_t PageFaults = 0;
    Comparison Check;
    int ExitCode = 0;
    std::string Problem; // why the run does not count; empty when it does
};

// Text for the printed heading. It repeats the choice StartProgram makes for the window, so the
// two tests of DISPLAY have to stay alike.
std::string WindowPlatform() {
    return qEnvironmentVariableIsSet("DISPLAY")
               ? "xcb, DISPLAY=" + qEnvironmentVariable("DISPLAY").toStdString()
               : std::string("offscreen");
}

const char* NameOf(Mode mode) {
    switch (mode) {
    case Mode::Cat:
        return "cat";
    case Mode::Headless:
        return "ostrel --headless";
    case Mode::Window:
        return "ostrel, window";
    }
    return "";
}

// Reads a growing file as it grows and counts its content: the bytes other than CR and LF,
// which the program may place differently.
class ContentCounter {
public:
    explicit ContentCounter(const QString& path) : FPath(path) {}

    // The content so far; -1 while the file is not there.
    std::int64_t Advance() {
        // The log may appear long after the first call, so opening is tried again on each call
        // until it works. The descriptor then stays open, and its offset marks where the next call
        // goes on.
        if (!FFile.IsOpen()) {
            FFile = FileHandle(::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC));
            if (!FFile.IsOpen())
                return -1;
        }
        // At the end of the file read gives 0, and the total so far is returned; bytes appended
        // later are found by the next call. An error other than EINTR ends the call in the same
        // way.
        for (;;) {
            const ssize_t got = ::read(FFile.Descriptor(), FBuffer.data(), FBuffer.size());
            if (got > 0) {
                FContent += ContentSize(FBuffer.data(), qsizetype(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return FContent;
        }
    }

private:
    QString FPath;
    FileHandle FFile;
    std::int64_t FContent = 0;
    std::array<char, 1 << 16> FBuffer{};
};

// A temporary folder with a pseudo-terminal, and the program or cat on its slave side.
class Subject {
public:
    // Starts the process at once, so a built Subject has one running. The order from there is
    // WaitReady, the feeding through Master, Stop, then Logged. When a start step throws, the
    // destructor below does not run, but the members already built are still destroyed, the folder
    // with them.
    Subject(Mode mode, bool dayCopy, const QString& program)
        : FMode(mode), FDayCopy(dayCopy), FProgram(program) {
        if (!FFolder.isValid())
            throw std::runtime_error("no temporary folder: " + FFolder.errorString().toStdString());
        if (mode == Mode::Cat)
            StartCat();
        else
            StartProgram();
    }
    ~Subject() {
        // Reached with a live process when WaitReady failed, Stop timed out or an exception passed
        // through. The wait comes before the members go, so the folder and the terminal are still
        // there while the process dies.
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    int Master() const { return FPty.Descriptor(); }
    pid_t Pid() const { return pid_t(FProcess.processId()); }
    const QString& Output() const { return FOutput; }
    // Every day's log in order: a run across midnight goes on in the next day's file.
    QByteArray Logged() const {
        if (FMode == Mode::Cat)
            return ReadWholeFile(FOutput);
        // Sorting by name gives the order of the days, because the date in the name is written
        // year first with a fixed number of digits.
        QByteArray all;
        const QDir folder(QFileInfo(FOutput).path());
        for (const QString& name :
             folder.entryList({QStringLiteral("ATS_*.log")}, QDir::Files, QDir::Name))
            all += ReadWholeFile(folder.filePath(name));
        return all;
    }
    bool Running() const { return FProcess.state() == QProcess::Running; }

    // Waits until the port is open and read; false after the time-out or an early end.
    bool WaitReady(std::string& problem) {
        const auto until = Steady::now() + std::chrono::milliseconds(ReadyTimeoutMs);
        while (Steady::now() < until) {
            // No event loop runs in this program, so waitForFinished(0) is what lets QProcess
            // notice that the child has ended. It returns false for a process already known to
            // have ended, hence the test of the state before it.
            if (FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(0)) {
                problem = std::string(NameOf(FMode)) +
                          " ended before it read the port: " + Errors().toStdString();
                return false;
            }
            if (Ready())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        problem = std::string(NameOf(FMode)) + " did not open the port: " + Errors().toStdString();
        return false;
    }

    // SIGTERM, as a session's end sends it; the exit code, or -1 for no normal end.
    int Stop() {
        ::kill(Pid(), SIGTERM);
        // After a time-out the process is still there, and the destructor kills it. A process that
        // dies of the signal itself, as cat does, has no normal exit and gives -1 as well.
        if (!FProcess.waitForFinished(ExitTimeoutMs) ||
            FProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return FProcess.exitCode();
    }

    // Goes into the problem texts. A file that cannot be opened gives an empty string, so the
    // message is still printed without it.
    QString Errors() const {
        QFile file(FFolder.filePath(QStringLiteral("stderr.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

private:
    // cat opens the slave by its path, like any file, and its standard output is the file that
    // ContentCounter follows. The slave is opened and set before cat starts, so cat does not read
    // a byte under the terminal's default settings, which would change line ends.
    void StartCat() {
        // Held open: the raw settings stay.
        FSlave = OpenRawSlave(FPty.SlavePath());
        FOutput = FFolder.filePath(QStringLiteral("cat.out"));
        FProcess.setProgram(QStringLiteral("cat"));
        FProcess.setArguments({FPty.SlavePath()});
        FProcess.setStandardOutputFile(FOutput);
        FProcess.setStandardErrorFile(FFolder.filePath(QStringLiteral("stderr.txt")));
        FProcess.start();
        if (!FProcess.waitForStarted())
            throw std::runtime_error("cat does not start: " + FProcess.errorString().toStdString());
    }

    // Writes a settings file that maps COM1 to the slave side of the terminal and puts the logs
    // into the temporary folder, then starts the program with that file and an environment of its
    // own. FOutput and FDebugFile are set here, and Ready and Logged depend on them.
    void StartProgram() {
        const QString settings = FFolder.filePath(QStringLiteral("ostrel.ini"));
        const QString logFolder = FFolder.filePath(QStringLiteral("LogFiles/"));
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + settings.toStdString());
        file.write("[Common]\ncbxStartLog_Checked=1\n[Port]\ncmbPortSpeed_ItemIndex=14\n"
                   "[Devices]\nCOM1=" +
                   QFile::encodeName(FPty.SlavePath()) +
                   "\n[Log]\nedtLogPath_Text=" + QFile::encodeName(logFolder) +
                   "\ncbxDoubleLog_Checked=" + (FDayCopy ? "1" : "0") + "\n");
        file.close();
        // Access for the owner alone, as is required of the folder XDG_RUNTIME_DIR names.
        const QString runtime = FFolder.filePath(QStringLiteral("run"));
        if (!QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            throw std::runtime_error("cannot make " + runtime.toStdString());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Nothing of the user's: guard, settings and autostart places all in the folder.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("HOME"), FFolder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           FFolder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           FFolder.filePath(QStringLiteral("data")));
        FDebugFile = FFolder.filePath(QStringLiteral("debug.txt"));
        environment.insert(QStringLiteral("OSTREL_DEBUG_FILE"), FDebugFile);
        // An inherited QT_QPA_PLATFORM would override the X server that DISPLAY names, so it is
        // taken out for the window. Without DISPLAY, and in headless mode, offscreen is set so
        // that Qt needs no display.
        if (FMode == Mode::Window && qEnvironmentVariableIsSet("DISPLAY"))
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QStringList arguments{QStringLiteral("--config"), settings};
        if (FMode == Mode::Headless)
            arguments << QStringLiteral("--headless");

        // The file the log is expected in, which need not exist yet; ContentCounter answers -1
        // until it does. The folder's path ends with a slash, so the name can simply be appended.
        FOutput = logFolder + QStringLiteral("ATS_") +
                  QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                  QStringLiteral(".log");
        FProcess.setProgram(FProgram);
        FProcess.setArguments(arguments);
        FProcess.setWorkingDirectory(FFolder.path());
        FProcess.setProcessEnvironment(environment);
        // Neither output is a pipe: with no event loop to drain it, a pipe could fill up and block
        // the program in the middle of a run.
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(FFolder.filePath(QStringLiteral("stderr.txt")));
        FProcess.start();
        if (!FProcess.waitForStarted())
            throw std::runtime_error("ostrel does not start: " +
                                     FProcess.errorString().toStdString());
    }

    // cat is ready once the slave's path is among its open descriptors. The program is ready once
    // its debug file holds the message below, so a change of that wording in the program would
    // make WaitReady run into its time-out.
    bool Ready() const {
        if (FMode == Mode::Cat)
            return HasOpen(Pid(), QFile::encodeName(FPty.SlavePath()).constData());
        QFile debug(FDebugFile);
        return debug.open(QIODevice::ReadOnly) &&
               debug.readAll().contains("Waiting for data from comm connection.");
    }

    Mode FMode;
    bool FDayCopy;
    QString FProgram;
    // Members are destroyed in reverse order, so the folder is removed after the process object,
    // the slave and the master are gone.
    QTemporaryDir FFolder;
    PtyMaster FPty;
    // Opened for cat alone; in the other modes it stays empty.
    FileHandle FSlave;
    QString FOutput;
    QString FDebugFile;
    QProcess FProcess;
};

// Writes `bytes` into the terminal from a thread of its own; `due(offset)` paces it when set.
class Feeder {
public:
    // The thread keeps a reference to the bytes, not a copy, so they have to outlive the Feeder,
    // as does the master descriptor. FDone is set after FError, which Error relies on.
    Feeder(int master, const QByteArray& bytes)
        : FThread([this, master, &bytes](const std::stop_token& stop) {
              FError = WriteAll(master, bytes.constData(), std::size_t(bytes.size()), stop);
              FDone = true;
          }) {}
    // Deadlines count from the start, not from the line before, so delays do not add up: a late
    // line finds its time already past and is written at once. At 115200 baud a line of 80 bytes
    // takes 6.94 ms, so the first is due after 6.94 ms and the 144th after 1 s. The sleep itself
    // does not heed a stop; WriteAll is what gets the token.
    Feeder(int master, const CallRecords& records, Seconds lineTime)
        : FThread([this, master, &records, lineTime](const std::stop_token& stop) {
              const Steady::time_point start = Steady::now();
              qsizetype begin = 0;
              for (qsizetype line = 0; line < records.LineCount() && FError == 0; ++line) {
                  const auto due =
                      std::chrono::duration_cast<Steady::duration>((line + 1) * lineTime);
                  std::this_thread::sleep_until(start + due);
                  const qsizetype end = records.LineEnds[std::size_t(line)];
                  // LineEnds gives the offset at which a line stops, so begin to end is one line,
                  // and its end is where the next begins.
                  FError = WriteAll(master, records.Bytes.constData() + begin,
                                    std::size_t(end - begin), stop);
                  begin = end;
              }
              FDone = true;
          }) {}
    // Asks the thread to stop; the jthread member then joins it as it is destroyed. Leaving the
    // scope of a Feeder therefore waits until nothing more is written or read from the bytes.
    ~Feeder() { FThread.request_stop(); }

    bool Done() const { return FDone; }
    // Gives 0 as long as the thread is still at work, so an error is seen only together with Done.
    int Error() const { return FDone ? FError.load() : 0; }

private:
    std::atomic<int> FError = 0;
    std::atomic<bool> FDone = false;
    std::jthread FThread; // last: it uses the members above
};

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// A tool such as strace or perf, given the program's pid, that ends when the program ends.
class Attached {
public:
    // An empty command starts nothing, and the destructor then has nothing to wait for. Otherwise
    // the shell runs the command with the pid appended: "strace -p" becomes "strace -p 1234". The
    // pid is put into the appended piece alone, so a %1 in the user's command stays as it is.
    Attached(const QString& command, pid_t pid) {
        if (command.isEmpty())
            return;
        FProcess.setProgram(QStringLiteral("sh"));
        FProcess.setArguments({QStringLiteral("-c"), command + QStringLiteral(" %1").arg(pid)});
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        FProcess.start();
        FProcess.waitForStarted();
        std::this_thread::sleep_for(AttachTime);
    }
    ~Attached() {
        // Gives the tool time to write its report. In Measure the tool is declared after the
        // subject and so is destroyed before it, at a point where Stop has already been called.
        if (FProcess.state() != QProcess::NotRunning)
            FProcess.waitForFinished(ExitTimeoutMs);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    QProcess FProcess;
};

// One run from start to end. A Feeder writes the records from its own thread while this one polls
// the output until the last content byte is there; that moment ends the clock. Then the subject is
// stopped and its whole log compared with what was sent. The first problem met is kept in Problem,
// and later checks do not overwrite it.
Run Measure(Mode mode, const CallRecords& records, Steady::duration limit, const Options& options) {
    Run run;
    Subject subject(mode, options.DayCopy, options.Program);
    if (!subject.WaitReady(run.Problem))
        return run;
    const Attached tool(mode == Mode::Cat ? QString() : options.Attach, subject.Pid());
    ContentCounter counter(subject.Output());
    // Counted without CR and LF, as ContentCounter counts, so that the two numbers can be
    // compared.
    const std::int64_t content = ContentSize(records.Bytes.constData(), records.Bytes.size());
    // Taken once the port is read, so that start-up is left out of the CPU time and the page
    // faults. The peak memory is a high-water mark, not a difference, and does include it.
    const ProcessStats before = StatsOf(subject.Pid());
    ProcessStats after = before;
    const Steady::time_point started = Steady::now();
    {
        // The braces bound the feeder's life: its thread is joined before the subject is stopped.
        // The loop also goes on while the output file is missing, since Advance gives -1 then,
        // which is below any content.
        const Feeder feeder(subject.Master(), records.Bytes);
        while (counter.Advance() < content && feeder.Error() == 0 && subject.Running() &&
               Steady::now() - started < limit)
            std::this_thread::sleep_for(PollPeriod);
        run.Wall = Steady::now() - started;
        // Read right after the clock stops, so the wait and the shutdown below cost the run
        // nothing. If the process is no longer running, after stays equal to before and the
        // differences are zero.
        if (subject.Running())
            after = StatsOf(subject.Pid());
        if (feeder.Error() != 0 && feeder.Error() != ECANCELED)
            run.Problem = "writing to the terminal failed: " + ErrorText(feeder.Error());
    }
    run.Cpu = after.Cpu - before.Cpu;
    run.PeakResident = after.PeakResident;
    run.PageFaults = after.PageFaults - before.PageFaults;
    // Counts once more, so bytes that came between the last poll and here still make the run
    // complete.
    if (run.Problem.empty() && counter.Advance() < content)
        run.Problem = subject.Running() ? "not every byte arrived in time" : "it ended early";
    // The last line's end comes with the quiet after it; then the stop.
    if (mode != Mode::Cat)
        std::this_thread::sleep_for(LineEndWait);
    run.ExitCode = subject.Stop();
    // cat is left out because SIGTERM ends it without an exit code, so its -1 is the normal case.
    if (run.Problem.empty() && mode != Mode::Cat && run.ExitCode != 0)
        run.Problem = "ended with status " + std::to_string(run.ExitCode) + ": " +
                      subject.Errors().toStdString();
    // Comes after Stop, so that what the program writes while it shuts down is part of the
    // comparison.
    run.Check = Compare(records.Bytes, subject.Logged());
    return run;
}

// Sorts its own copy. The values 3, 1, 2 give 2, and 4, 1, 2, 3 give 2.5. The list must not be
// empty, as the even case would then read before its start; Summarise checks for that.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The medians stay 0 when no run counted, so Counted tells a real figure from a missing one.
struct Figures {
    double Rate = 0;     // MiB/s
    double Cpu = 0;      // s
    double CpuRatio = 0; // to cat's of the same round
    double FaultsPerMib = 0;
    double PeakMib = 0;
    std::int64_t Lost = 0; // the most of any run
    int Counted = 0;
};

// `cat` holds cat's runs, round by round, for the CPU's ratio: the machine is shared, so only
// a round's own figures compare.
Figures Summarise(const std::vector<Run>& runs, const std::vector<Run>& cat, double mib) {
    std::vector<double> rates, cpu, ratios, faults, peak;
    Figures figures;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        // Taken before the filter below, so a loss shows even when its run is left out of the
        // medians. With one bad run of three, the medians come from two values and Counted is 2.
        figures.Lost = std::max(figures.Lost, run.Check.Lost);
        if (!run.Problem.empty() || !run.Check.Intact())
            continue;
        rates.push_back(mib / run.Wall.count());
        cpu.push_back(run.Cpu.count());
        // The same index means the same round. A cat run with no measurable CPU time is passed
        // over, as it would divide by zero. For cat's own row both lists are the same, so the
        // ratio comes out as 1.
        if (i < cat.size() && cat[i].Cpu.count() > 0)
            ratios.push_back(run.Cpu.count() / cat[i].Cpu.count());
        faults.push_back(double(run.PageFaults) / mib);
        peak.push_back(double(run.PeakResident) / MiB);
    }
    figures.Counted = int(rates.size());
    if (!rates.empty()) {
        figures.Rate = Median(rates);
        figures.Cpu = Median(cpu);
        figures.FaultsPerMib = Median(faults);
        figures.PeakMib = Median(peak);
    }
    if (!ratios.empty())
        figures.CpuRatio = Median(ratios);
    return figures;
}

void PrintProblems(Mode mode, const std::vector<Run>& runs) {
    // The three tests are independent, so one run can print up to three lines. A FirstDifference
    // of -1 stands for none, since 0 is a valid offset.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        if (!run.Problem.empty())
            std::printf("%s, run %zu: %s\n", NameOf(mode), i + 1, run.Problem.c_str());
        if (run.Check.Surplus != 0)
            std::printf("%s, run %zu: %lld bytes that were never sent\n", NameOf(mode), i + 1,
                        static_cast<long long>(run.Check.Surplus));
        if (run.Check.FirstDifference != -1)
            std::printf("%s, run %zu: content differs from byte %lld on\n", NameOf(mode), i + 1,
                        static_cast<long long>(run.Check.FirstDifference));
    }
}

int RunThroughput(const Options& options) {
    // Rounded down to whole groups of 128 lines, but at least one group. 32 MiB are 419430 lines
    // of 80 bytes, cut to 3276 groups or 419328 lines, which fill 16380 chunks exactly. The size
    // is then taken again from the records made, because the rates must rest on what is really
    // sent.
    auto lines = std::llround(options.Mib * MiB / (RecordWidth + 2));
    lines = std::max<long long>(1, lines / LinesPerWholeChunks) * LinesPerWholeChunks;
    const CallRecords records = MakeCallRecords(qsizetype(lines));
    const double mib = double(records.Bytes.size()) / MiB;
    // A minute plus ten seconds for each MiB, rounded up to whole seconds: about 380 s for the
    // default size.
    const Steady::duration limit = 60s + std::chrono::ceil<std::chrono::seconds>(mib * 10s);
    // cat has to stay first: runs[0] is used below as the baseline.
    std::vector<Mode> modes{Mode::Cat};
    if (options.Headless)
        modes.push_back(Mode::Headless);
    if (options.Window)
        modes.push_back(Mode::Window);
    std::printf("program throughput: %.1f MiB of %d-byte call records (%lld lines) into a "
                "pseudo-terminal as fast as it takes them; medians of %d runs\n",
                mib, RecordWidth + 2, lines, options.Runs);
    if (options.Window)
        std::printf("window on %s\n", WindowPlatform().c_str());
    if (!options.DayCopy)
        std::printf("the .txt copy off: the program keeps no day's text\n");
    std::fflush(stdout);

    std::vector<std::vector<Run>> runs(modes.size());
    // The modes take turns within a round instead of running in blocks, so runs[m][i] belongs to
    // round i for each m. The ratios in Summarise need that.
    for (int i = 0; i < options.Runs; ++i) {
        for (std::size_t m = 0; m < modes.size(); ++m)
            runs[m].push_back(Measure(modes[m], records, limit, options));
    }
    std::printf("\n%-20s %8s %7s %8s %10s %9s %10s %13s %8s\n", "run", "MiB/s", "x cat", "CPU s",
                "CPU s/MiB", "CPU x cat", "faults/MiB", "peak RSS MiB", "lost B");
    const Figures cat = Summarise(runs[0], runs[0], mib);
    bool valid = true;
    for (std::size_t m = 0; m < modes.size(); ++m) {
        const Figures figures = Summarise(runs[m], runs[0], mib);
        // One run that does not count, or one lost byte, in any mode makes the exit status 1,
        // though the table is printed in full.
        valid = valid && figures.Counted == options.Runs && figures.Lost == 0;
        std::printf("%-20s %8.1f %7.2f %8.3f %10.4f %9.2f %10.1f %13.1f %8lld\n", NameOf(modes[m]),
                    figures.Rate, cat.Rate > 0 ? figures.Rate / cat.Rate : 0.0, figures.Cpu,
                    figures.Cpu / mib, figures.CpuRatio, figures.FaultsPerMib, figures.PeakMib,
                    static_cast<long long>(figures.Lost));
    }
    std::printf("MiB/s: from the first byte written to the last content byte in the output; "
                "CPU s, page faults and peak RSS (VmHWM): the process's own, from /proc; "
                "CPU x cat: the median of each round's ratio to cat's\n");
    for (std::size_t m = 0; m < modes.size(); ++m)
        PrintProblems(modes[m], runs[m]);
    std::fflush(stdout);
    return valid ? 0 : 1;
}

int RunLong(const Options& options, Mode mode) {
    // Ten bits on the wire per byte: 115200 baud are 11520 bytes per second, so one minute takes
    // about 8640 lines of 80 bytes.
    const double bytesPerSecond = double(options.Baud) / BitsPerByte;
    const Seconds lineTime((RecordWidth + 2) / bytesPerSecond);
    const auto lines =
        std::max<qsizetype>(1, qsizetype(options.LongMinutes * 60 / lineTime.count()));
    const CallRecords records = MakeCallRecords(lines);
    std::printf("long run: %s at %lld baud (%.0f B/s) for %d min, %lld lines\n", NameOf(mode),
                options.Baud, bytesPerSecond, options.LongMinutes, static_cast<long long>(lines));
    if (mode == Mode::Window)
        std::printf("window on %s\n", WindowPlatform().c_str());
    std::printf("%6s %12s %12s %8s %14s\n", "min", "RSS MiB", "peak MiB", "CPU s", "logged B");
    std::fflush(stdout);

    Subject subject(mode, options.DayCopy, options.Program);
    std::string problem;
    if (!subject.WaitReady(problem)) {
        std::printf("%s\n", problem.c_str());
        return 1;
    }
    // The CPU column counts from here, so the program's start-up is not in it; the memory columns
    // are absolute.
    const ProcessStats first = StatsOf(subject.Pid());
    const Steady::time_point started = Steady::now();
    int feedError = 0;
    {
        const Feeder feeder(subject.Master(), records, lineTime);
        // The minute marks are reckoned from the start, so the time taken by printing does not
        // shift them. The short sleeps let the loop notice the end of the feeding, and a last row
        // is then printed for the minute begun.
        for (int minute = 1; !feeder.Done() && subject.Running(); ++minute) {
            const auto next = started + std::chrono::minutes(minute);
            while (Steady::now() < next && !feeder.Done() && subject.Running())
                std::this_thread::sleep_for(100ms);
            if (!subject.Running())
                break;
            const ProcessStats now = StatsOf(subject.Pid());
            std::printf("%6d %12.1f %12.1f %8.2f %14lld\n", minute, double(now.Resident) / MiB,
                        double(now.PeakResident) / MiB, Seconds(now.Cpu - first.Cpu).count(),
                        static_cast<long long>(subject.Logged().size()));
            std::fflush(stdout);
        }
        // Copied out here because the feeder ends with this block, while the result is needed
        // after the subject has stopped.
        feedError = feeder.Error();
    }
    std::this_thread::sleep_for(LineEndWait);
    const int exitCode = subject.Stop();
    const Comparison check = Compare(records.Bytes, subject.Logged());
    std::printf("lost: %lld B, exit status %d\n", static_cast<long long>(check.Lost), exitCode);
    if (feedError != 0)
        std::printf("writing to the terminal failed: %s\n", ErrorText(feedError).c_str());
    return check.Intact() && exitCode == 0 && feedError == 0 ? 0 : 1;
}

// process() itself ends the program for --help and for unknown options. Values out of range raise
// std::invalid_argument, which main reports with status 2.
Options ParseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures the built program from outside, with cat as the baseline."));
    parser.addHelpOption();
    const QCommandLineOption mib(QStringLiteral("mib"),
                                 QStringLiteral("MiB sent in each run (default 32)."),
                                 QStringLiteral("N"), QStringLiteral("32"));
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Runs of each, medians shown (default 3)."),
                                  QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("headless or window: that one beside cat."),
                                  QStringLiteral("MODE"));
    const QCommandLineOption longMinutes(
        QStringLiteral("long-minutes"),
        QStringLiteral("Instead: feed at --baud for M minutes, the memory every minute "
                       "(headless, or --only window)."),
        QStringLiteral("M"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("The pace of --long-minutes (default 115200)."),
                                  QStringLiteral("N"), QStringLiteral("115200"));
    const QCommandLineOption attach(
        QStringLiteral("attach"),
        QStringLiteral("Runs COMMAND <pid> beside each run of the program once its port is "
                       "open, e.g. 'strace -c -f -o FILE -p' or 'perf record -g -o FILE -p'."),
        QStringLiteral("COMMAND"));
    const QCommandLineOption noDayCopy(
        QStringLiteral("no-day-copy"),
        QStringLiteral("With the .txt copy off (cbxDoubleLog_Checked=0): no day's text kept."));
    const QCommandLineOption program(
        QStringLiteral("program"),
        QStringLiteral("The program to measure instead of the one built beside this, e.g. a "
                       "copy of an earlier build to compare with."),
        QStringLiteral("FILE"));
    parser.addOptions({mib, runs, only, longMinutes, baud, attach, noDayCopy, program});
    parser.process(application);

    Options options;
    bool ok = false;
    options.Mib = parser.value(mib).toDouble(&ok);
    if (!ok || !(options.Mib > 0) || options.Mib > MaxMib)
        throw std::invalid_argument("--mib takes a size above 0 and up to 1024");
    options.Runs = parser.value(runs).toInt(&ok);
    if (!ok || options.Runs < 1 || options.Runs > MaxRuns)
        throw std::invalid_argument("--runs takes a count from 1 to 99");
    if (parser.isSet(only)) {
        const QString mode = parser.value(only);
        if (mode != QLatin1StringView("headless") && mode != QLatin1StringView("window"))
            throw std::invalid_argument("--only takes headless or window");
        // Exactly one of the two stays true. Without --only both are, and main then picks headless
        // for the long run.
        options.Headless = mode == QLatin1StringView("headless");
        options.Window = !options.Headless;
    }
    if (parser.isSet(longMinutes)) {
        options.LongMinutes = parser.value(longMinutes).toInt(&ok);
        if (!ok || options.LongMinutes < 1 || options.LongMinutes > MaxMinutes)
            throw std::invalid_argument("--long-minutes takes minutes from 1 to a week");
    }
    options.Attach = parser.value(attach);
    options.DayCopy = !parser.isSet(noDayCopy);
    if (parser.isSet(program)) {
        options.Program = parser.value(program);
        if (!QFileInfo(options.Program).isExecutable())
            throw std::invalid_argument("--program takes a file that can be run");
    }
    // Checked even when --long-minutes is not given, so a bad speed is refused in that case too.
    options.Baud = parser.value(baud).toLongLong(&ok);
    if (!ok || options.Baud < 300 || options.Baud > 100'000'000)
        throw std::invalid_argument("--baud takes a speed from 300 to 100000000");
    return options;
}

} // namespace

} // namespace ostrel::bench

int main(int argc, char** argv) {
    // Has to exist before the parser reads its arguments. Its event loop is not run: the processes
    // are followed through QProcess's waiting calls. The exit status is 0 when the runs were good,
    // 1 when one was not, and 2 when an exception ended the work.
    const QCoreApplication application(argc, argv);
    try {
        const ostrel::bench::Options options = ostrel::bench::ParseOptions(application);
        if (options.LongMinutes > 0) {
            return ostrel::bench::RunLong(options, options.Headless ? ostrel::bench::Mode::Headless
                                                                    : ostrel::bench::Mode::Window);
        }
        return ostrel::bench::RunThroughput(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "program_throughput: %s\n", error.what());
        return 2;
    }
}
