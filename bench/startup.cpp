// How long the program takes from its start to its main window on the screen: the real
// executable, copied into a folder of its own with an empty settings file (a first run, so no
// log is started), started again and again, then ended with SIGTERM as a session ends it.
//
// Offscreen always; when DISPLAY is set, a second series on that X server as well, e.g.
//     Xvfb :90 &
//     DISPLAY=:90 build/bench/startup

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace ostrel::bench {

namespace {

using Steady = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// One budget for a whole start: the wait for the report gets what is left of it since the spawn,
// not a fresh ten seconds.
constexpr int ShowTimeoutMs = 10'000;
constexpr int ExitTimeoutMs = 10'000;
// Compared with the median in Report: exactly 300 misses, and a miss does not change the exit
// code.
constexpr double GoalMs = 300;
constexpr int MaxRuns = 1000;

struct Start {
    double ShownMs = 0;              // from the spawn to reading the program's report
    std::optional<double> ProgramMs; // the program's own figure, from its process start
    double ExitMs = 0;               // from SIGTERM to its exit
};

struct Series {
    std::vector<Start> Runs;
    std::string Problem; // why the series stopped; empty when every run went well
};

struct Summary {
    double Median = 0;
    double Min = 0;
    double Max = 0;
};

// Takes a copy to sort, and needs at least one value, or front() and back() have nothing to
// return. The values 290, 300, 310 and 320 give half 2 and a median of (300 + 310) / 2 = 305; with
// three values half is 1, the middle one.
Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    const double median =
        values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
    return {median, values.front(), values.back()};
}

// The program's figure from its report line, once the line is complete.
std::optional<std::optional<double>> ParseReport(const QByteArray& errors) {
    static const QRegularExpression report(
        QStringLiteral("Ostrel: window shown after (-?\\d+) ms\\n"));
    // Searches all the output gathered so far, so other messages may stand before the report. The
    // pattern runs to the line end, so a line that has come only in part through the pipe does not
    // match yet.
    const QRegularExpressionMatch match = report.match(QString::fromLocal8Bit(errors));
    if (!match.hasMatch())
        return std::nullopt;
    // A negative number counts as a report without a figure: the outer optional is set, which ends
    // the wait, and the inner one is empty, which prints as a dash.
    const double ms = match.captured(1).toDouble();
    return ms < 0 ? std::optional<double>() : std::optional<double>(ms);
}

// Owns the temporary folder that the runs of both series share; the folder goes with the object,
// and the copied program and its settings with it.
class Bench {
public:
    explicit Bench(int runs) : FRuns(runs) {
        if (!FFolder.isValid())
            throw std::runtime_error("no temporary folder: " + FFolder.errorString().toStdString());
        if (!QFile::copy(QStringLiteral(OSTREL_BINARY), FBinary))
            throw std::runtime_error("cannot copy " + std::string(OSTREL_BINARY));
    }

    // Each pass either adds a run or fills Problem, as StartOnce sets a problem wherever it
    // returns nothing. So with FRuns at least 1, an empty Problem means that Runs is not empty,
    // which Report relies on for its median.
    Series Measure(bool offscreen) {
        Series series;
        for (int i = 0; i < FRuns && series.Problem.empty(); ++i) {
            if (std::optional<Start> run = StartOnce(offscreen, series.Problem))
                series.Runs.push_back(*run);
        }
        return series;
    }

private:
    std::optional<Start> StartOnce(bool offscreen, std::string& problem) {
        // Every run a first run: no stored window place, no recording to start.
        QFile settings(FSettings);
        // Opening creates the file for the first run and drops whatever an earlier run may have
        // left in it.
        if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            problem = "cannot empty the settings file";
            return std::nullopt;
        }
        settings.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An inherited platform choice would otherwise decide the second series too; without the
        // variable Qt picks the platform itself.
        if (offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // A runtime folder of the benchmark's own, so a copy the user runs is not the first.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FFolder.path());
        environment.insert(QStringLiteral("OSTREL_REPORT_STARTUP"), QStringLiteral("1"));

        QProcess program;
        program.setProgram(FBinary);
        program.setWorkingDirectory(FFolder.path());
        program.setProcessEnvironment(environment);
        // waitForReadyRead watches only the current read channel, and the report is looked for on
        // standard error.
        program.setReadChannel(QProcess::StandardError);

        Start run;
        QByteArray errors;
        // Taken before start(), so ShownMs includes creating the process.
        const Steady::time_point spawned = Steady::now();
        program.start();
        if (!program.waitForStarted(ShowTimeoutMs)) {
            problem = "the program did not start: " + program.errorString().toStdString();
            return std::nullopt;
        }
        std::optional<std::optional<double>> report;
        while (!(report = ParseReport(errors))) {
            // Counted from the spawn, so a program that keeps writing other lines cannot stretch
            // the wait: 4,000 ms after the spawn, 6,000 are left.
            const auto left = ShowTimeoutMs - Milliseconds(Steady::now() - spawned).count();
            if (left <= 0 || !program.waitForReadyRead(int(left))) {
                // The program may still be running here; QProcess's destructor kills it on return.
                problem = "no report of the window within " + std::to_string(ShowTimeoutMs) +
                          " ms; its errors: " + errors.toStdString();
                return std::nullopt;
            }
            errors += program.readAllStandardError();
        }
        run.ShownMs = Milliseconds(Steady::now() - spawned).count();
        run.ProgramMs = *report;

        const Steady::time_point terminated = Steady::now();
        ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(ExitTimeoutMs)) {
            problem = "the program did not end on SIGTERM";
            // kill() sends SIGKILL, which a program cannot handle; the wait lets the process end
            // before its QProcess is destroyed.
            program.kill();
            program.waitForFinished();
            return std::nullopt;
        }
        run.ExitMs = Milliseconds(Steady::now() - terminated).count();
        errors += program.readAllStandardError();
        // The program has to catch SIGTERM and exit with 0: ended by the signal's default action,
        // it would count as a crash exit and not a normal one.
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
            problem = "the program ended with " + std::to_string(program.exitCode()) +
                      "; its errors: " + errors.toStdString();
            return std::nullopt;
        }
        if (QFile::exists(FFolder.filePath(QStringLiteral("LogFiles")))) {
            problem = "a first run started a log";
            return std::nullopt;
        }
        return run;
    }

    int FRuns;
    // Declared before the two paths, since members are initialised in this order and both paths
    // are built from it.
    QTemporaryDir FFolder;
    QString FBinary = FFolder.filePath(QStringLiteral("ostrel"));
    QString FSettings = FFolder.filePath(QStringLiteral("ostrel.ini"));
};

// There are no values when no run finished, or when no report carried a figure; Summarise cannot
// take an empty list.
void PrintSummary(const char* name, const std::vector<double>& values) {
    if (values.empty()) {
        std::printf("%-26s %8s %8s %8s\n", name, "-", "-", "-");
        return;
    }
    const Summary summary = Summarise(values);
    std::printf("%-26s %8.1f %8.1f %8.1f\n", name, summary.Median, summary.Min, summary.Max);
}

// True when the series went well.
bool Report(const char* name, const Series& series, bool withGoal) {
    std::printf("\n%s\n%4s %14s %14s %10s\n", name, "run", "spawn->shown", "process->shown",
                "exit ms");
    std::vector<double> shown;
    std::vector<double> own;
    for (std::size_t i = 0; i < series.Runs.size(); ++i) {
        const Start& run = series.Runs[i];
        shown.push_back(run.ShownMs);
        if (run.ProgramMs)
            own.push_back(*run.ProgramMs);
        std::printf("%4zu %14.1f ", i + 1, run.ShownMs);
        if (run.ProgramMs)
            std::printf("%14.0f", *run.ProgramMs);
        else
            std::printf("%14s", "-");
        std::printf(" %10.1f\n", run.ExitMs);
    }
    std::printf("%-26s %8s %8s %8s\n", "ms", "median", "min", "max");
    PrintSummary("spawn -> window shown", shown);
    PrintSummary("process start -> shown", own);
    // Comes after the tables, so the runs finished before the problem are still shown.
    if (!series.Problem.empty()) {
        std::printf("%s: %s\n", name, series.Problem.c_str());
        return false;
    }
    if (withGoal) {
        const double median = Summarise(shown).Median;
        std::printf("goal: median spawn -> shown under %.0f ms: %s (%.1f ms)\n", GoalMs,
                    median < GoalMs ? "met" : "MISSED", median);
    }
    return true;
}

int ParseRuns(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures the time from starting the program to its window shown."));
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Starts in each series (default 10)."),
                                  QStringLiteral("N"), QStringLiteral("10"));
    parser.addOption(runs);
    // Ends the process itself on --help or an unknown option.
    parser.process(application);
    bool ok = false;
    const int count = parser.value(runs).toInt(&ok);
    if (!ok || count < 1 || count > MaxRuns)
        throw std::invalid_argument("--runs takes a count from 1 to " + std::to_string(MaxRuns));
    return count;
}

int Run(int runs) {
    Bench bench(runs);
    std::printf("start-up: %d starts of %s with an empty settings file, files in %s\n", runs,
                OSTREL_BINARY, qPrintable(QDir::tempPath()));
    std::printf("spawn->shown: measured here, to reading the program's report; "
                "process->shown: the program's own, from its start time in /proc\n");
    bool valid = Report("offscreen (QT_QPA_PLATFORM=offscreen)", bench.Measure(true), true);
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        const std::string name =
            "X server (DISPLAY=" + qEnvironmentVariable("DISPLAY").toStdString() + ")";
        // Report stands left of the &&, so the X server series runs and prints even when the
        // offscreen one failed.
        valid = Report(name.c_str(), bench.Measure(false), false) && valid;
    } else {
        std::printf("\nDISPLAY is not set: no series on an X server\n");
    }
    std::fflush(stdout);
    return valid ? 0 : 1;
}

} // namespace

} // namespace ostrel::bench

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    try {
        // ParseRuns is evaluated first, as the argument of Run, so a bad count is refused before
        // anything is copied. Run's own codes are 0 when each series went well and 1 when one
        // stopped early.
        return ostrel::bench::Run(ostrel::bench::ParseRuns(application));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup: %s\n", error.what());
        return 2;
    }
}
