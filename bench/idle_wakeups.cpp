// The built program's window recording a line that sends nothing, measured from outside: how
// often its threads wake, as the voluntary context switches (each a wait that ended) in
// /proc/PID/task/*/status over a while, summed over the threads. On
// the X server of DISPLAY when set, e.g.
//     Xvfb :7 &
//     DISPLAY=:7 build/bench/idle_wakeups
// offscreen otherwise.

#include "bench/bench_io.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include <signal.h>

namespace ostrel::bench {

namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

// Run gives up once this long has passed without the program's debug file showing the port open.
constexpr int ReadyTimeoutMs = 20'000;
constexpr int ExitTimeoutMs = 60'000;

struct Options {
    int Seconds = 60;
    // After the port is open: the start's own work ends, and the idle threads of Qt's pools,
    // which it started, end after 30 s.
    int Settle = 35;
    QString Program = QStringLiteral(OSTREL_BINARY);
};

// Voluntary switches of all the process's threads; -1 once it has gone. Involuntary ones are
// a busy machine's preemptions, not wake-ups.
long long ContextSwitches(qint64 pid) {
    // The kernel keeps one directory per thread under task, each with its own counters;
    // /proc/PID/status alone would tell of the main thread only. The sum covers the threads alive
    // at the call, so two readings compare only while the same threads live on.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists())
        return -1;
    long long sum = 0;
    // NoDotAndDotDot matters for the figure: ".." would lead to /proc/PID/status and count the
    // main thread twice.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue; // a thread that ended meanwhile
        // Files in /proc report a size of 0, so the text is read whole instead of looping until
        // atEnd(), which goes by the size. Matching the start of each line keeps
        // "nonvoluntary_ctxt_switches:" out; "voluntary_ctxt_switches:\t150" adds 150.
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                sum += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return sum;
}

// Starts the program in a folder of its own, waits until its debug file says the port is open,
// lets it settle, and takes the difference of two ContextSwitches readings around a plain sleep.
// Each failure on the way is thrown, and main turns it into exit code 2.
int Run(const Options& options) {
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder");
    const PtyMaster pty; // held open, silent
    const QString settings = folder.filePath(QStringLiteral("ostrel.ini"));
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + settings.toStdString());
    // Nobody clicks in the window, so the settings alone must make the recording start. COM1 is
    // mapped to the slave side of the pty above, and the log goes into the temporary folder.
    file.write("[Common]\ncbxStartLog_Checked=1\n[Devices]\nCOM1=" +
               QFile::encodeName(pty.SlavePath()) + "\n[Log]\nedtLogPath_Text=" +
               QFile::encodeName(folder.filePath(QStringLiteral("LogFiles/"))) + "\n");
    // Closing flushes QFile's buffer, so the settings are complete on disk before the program
    // starts and reads them.
    file.close();
    const QString runtime = folder.filePath(QStringLiteral("run"));
    // Owner-only access, as the XDG Base Directory specification requires of a runtime directory.
    QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the user's: guard, settings and autostart places all in the folder.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("c")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("d")));
    const QString debugFile = folder.filePath(QStringLiteral("debug.txt"));
    // The wait loop below polls this file to learn that the port is open.
    environment.insert(QStringLiteral("OSTREL_DEBUG_FILE"), debugFile);
    const bool onDisplay = qEnvironmentVariableIsSet("DISPLAY");
    // A QT_QPA_PLATFORM inherited from the caller would override either choice, so it is removed
    // or replaced.
    if (onDisplay)
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Declared after the folder and the pty, so it is destroyed before them: when an exception
    // leaves Run, QProcess's destructor kills the program while both still exist.
    QProcess process;
    process.setProgram(options.Program);
    process.setArguments({QStringLiteral("--config"), settings});
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(environment);
    // Output goes to the null device and a file, not to pipes: no event loop runs here to empty a
    // pipe, and a full one would block the program.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(folder.filePath(QStringLiteral("stderr.txt")));
    process.start();
    if (!process.waitForStarted())
        throw std::runtime_error("ostrel does not start");
    const auto until = Steady::now() + std::chrono::milliseconds(ReadyTimeoutMs);
    for (;;) {
        // Opened anew on each turn, because the program may not have created the file yet; each
        // read then starts from the beginning.
        QFile debug(debugFile);
        if (debug.open(QIODevice::ReadOnly) &&
            debug.readAll().contains("Waiting for data from comm connection."))
            break;
        // With a timeout of 0 this only asks whether the program has ended, so an early exit is
        // reported at once instead of after the full timeout.
        if (Steady::now() > until || process.waitForFinished(0))
            throw std::runtime_error("ostrel did not open the port");
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.Settle));
    const long long before = ContextSwitches(process.processId());
    const auto start = Steady::now();
    // The bench only sleeps between the two readings and asks nothing of the program.
    std::this_thread::sleep_for(std::chrono::seconds(options.Seconds));
    const long long after = ContextSwitches(process.processId());
    // The measured time, not options.Seconds, is the divisor, as sleep_for may sleep longer than
    // asked. 120 switches in 60.0 s print as 2.00 a second.
    const Seconds took = Steady::now() - start;
    ::kill(pid_t(process.processId()), SIGTERM);
    process.waitForFinished(ExitTimeoutMs);
    // A -1 would otherwise enter the subtraction as if it were a count: 500 before and -1 after
    // would print -501 wake-ups.
    if (before < 0 || after < 0)
        throw std::runtime_error("ostrel ended while measured");
    std::printf("idle window on %s, %.0f s: %lld wake-ups, %.2f a second\n",
                onDisplay
                    ? ("xcb, DISPLAY=" + qEnvironmentVariable("DISPLAY").toStdString()).c_str()
                    : "offscreen",
                took.count(), after - before, double(after - before) / took.count());
    return 0;
}

Options ParseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Wake-ups per second of the program's window recording a silent line."));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("How long to count (default 60)."),
                                     QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption program(
        QStringLiteral("program"),
        QStringLiteral("The program to measure instead of the one built beside this."),
        QStringLiteral("FILE"));
    parser.addOptions({seconds, program});
    parser.process(application);
    Options options;
    bool ok = false;
    options.Seconds = parser.value(seconds).toInt(&ok);
    // toInt gives 0 and clears ok for text that is no number; the upper bound is one day.
    if (!ok || options.Seconds < 1 || options.Seconds > 24 * 3600)
        throw std::invalid_argument("--seconds takes a count from 1 to 86400");
    if (parser.isSet(program)) {
        options.Program = parser.value(program);
        if (!QFileInfo(options.Program).isExecutable())
            throw std::invalid_argument("--program takes a file that can be run");
    }
    return options;
}

} // namespace

} // namespace ostrel::bench

int main(int argc, char** argv) {
    // The bench has no window of its own, so a QCoreApplication is enough, with or without a
    // display.
    const QCoreApplication application(argc, argv);
    try {
        return ostrel::bench::Run(ostrel::bench::ParseOptions(application));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "idle_wakeups: %s\n", error.what());
        return 2;
    }
}
