// The memory a day of continuous traffic costs: about 1 GB of 82-byte lines (115 200 baud
// around the clock) fed through the engine as the serial component hands it over, in full
// 2048-byte chunks, into the main window (offscreen) or into the view headless mode uses.
// Prints the peak resident size, and checks that the day's copy and the log hold the same
// bytes at the end.

#include "app/headless_view.h"
#include "bench/bench_io.h"
#include "bench/bench_window.h"
#include "engine/engine.h"
#include "fakes/fake_comm_port.h"
#include "fakes/manual_clock.h"
#include "platform/files.h"
#include "settings/settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace ostrel::bench {

namespace {

constexpr double MiB = 1024.0 * 1024.0;
// Under any flood, the day's copy on: the recorder at most 48 MiB, the window 96.
constexpr double HeadlessGoalMib = 48;
constexpr double WindowGoalMib = 96;
constexpr qsizetype ChunkSize = 2048;
// 16 chunks of 2048 bytes put 32 KiB between two runs of the loop.
constexpr int ChunksPerLoop = 16; // the event loop runs between posted chunks

double Mib(std::int64_t bytes) {
    return double(bytes) / MiB;
}

// 80 printable bytes and CR LF (or LF alone), numbered so that no two lines of a chunk are
// alike.
QByteArray Stream(qsizetype lines, const QByteArray& lineEnd) {
    QByteArray bytes;
    // 82 is the size with CR LF; with LF alone a line takes 81 and a little of the reserve stays
    // unused.
    bytes.reserve(lines * 82);
    for (qsizetype i = 0; i < lines; ++i) {
        // The text comes to 42 bytes: 15 before the number, 8 digits, 14 after it and a word of 5
        // bytes above 0x7F. Padding to 80 comes before the line end is added, so the ending does
        // not change the content width.
        QByteArray line = "22.12.26 09:04 " + QByteArray::number(i).rightJustified(8, '0') +
                          " 06 OUT 88610 \xC8\xF1\xF5\xEE\xE4";
        bytes += line.leftJustified(80, ' ') + lineEnd;
    }
    return bytes;
}

// Compares sizes first, then blocks of 1 MiB, so that two files of a gigabyte are not held in
// memory at once. A file that cannot be opened counts as different.
bool SameContent(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    if (first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

struct Options {
    qint64 Mebibytes = 1024;
    bool Headless = false;
    bool CopyOff = false;
    bool LineFeeds = false;
};

Options ParseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Feeds a day of 82-byte lines through the engine and prints the peak "
                       "resident memory (VmHWM)."));
    parser.addHelpOption();
    const QCommandLineOption mib(QStringLiteral("mib"),
                                 QStringLiteral("Bytes fed, in MiB (default 1024)."),
                                 QStringLiteral("N"), QStringLiteral("1024"));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Into headless mode's view, not the window."));
    const QCommandLineOption copyOff(QStringLiteral("copy-off"),
                                     QStringLiteral("With the day's copy off (headless only)."));
    const QCommandLineOption lineFeeds(
        QStringLiteral("lf"), QStringLiteral("Lines ended by LF alone: one memo line all day."));
    parser.addOptions({mib, headless, copyOff, lineFeeds});
    // Prints the help or an error for an unknown option and exits the program itself, so the code
    // below sees only options it knows.
    parser.process(application);
    Options options;
    bool ok = false;
    options.Mebibytes = parser.value(mib).toLongLong(&ok);
    // Text that is not a number clears ok. Zero is refused too, since the feeding loop would not
    // run at all.
    if (!ok || options.Mebibytes < 1)
        throw std::invalid_argument("--mib takes a positive count");
    options.Headless = parser.isSet(headless);
    options.CopyOff = parser.isSet(copyOff);
    options.LineFeeds = parser.isSet(lineFeeds);
    // The window is built below without being told about the copy; only the headless view takes
    // that setting.
    if (options.CopyOff && !options.Headless)
        throw std::invalid_argument("--copy-off needs --headless");
    return options;
}

int Run(const Options& options) {
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder: " + folder.errorString().toStdString());
    const QString programFolder = folder.path() + u'/';
    const QString settingsFile = folder.filePath(QStringLiteral("ostrel.ini"));
    // A clock that stands still: no midnight empties the memo during the run.
    const test::ManualClock clock;
    PosixFileSystem files;
    test::FakeCommPort* port = nullptr;
    LogSettings logSettings = DefaultSettings(programFolder).Log;
    logSettings.DoubleLog = !options.CopyOff;
    EngineEnvironment environment;
    environment.Log = logSettings;
    environment.Clock = &clock;
    environment.Files = &files;
    environment.CreatePort = test::FakePortMaker(port);
    TCEngine engine(environment);
    std::unique_ptr<BenchWindow> window;
    std::unique_ptr<HeadlessView> headless;
    if (options.Headless) {
        headless = std::make_unique<HeadlessView>(
            !options.CopyOff, [&engine](const QByteArray& lines) { engine.MemoLinesLeft(lines); });
        engine.SetView(headless.get());
    } else {
        window = std::make_unique<BenchWindow>(engine, settingsFile, programFolder, clock);
        engine.SetView(&window->Main());
    }
    engine.ChangeState(TRecordCommand::rcStart);
    if (engine.State() != TRecordState::rsStarted)
        throw std::runtime_error("the recording did not start");

    // 8 MB, fed over and over.
    const QByteArray stream = Stream(100'000, options.LineFeeds ? "\n" : "\r\n");
    const std::int64_t total = options.Mebibytes * 1024 * 1024;
    const std::int64_t residentBefore = ResidentBytes();
    const Steady::time_point started = Steady::now();
    std::int64_t fed = 0;
    qsizetype at = 0;
    int chunks = 0;
    while (fed < total) {
        const qsizetype size = std::min<qsizetype>(ChunkSize, stream.size() - at);
        engine.ReceiveData(stream.constData() + at, std::uint16_t(size), TChunkEnd::Full);
        at = (at + size) % stream.size();
        fed += size;
        if (++chunks % ChunksPerLoop == 0)
            QCoreApplication::processEvents();
    }
    engine.ReceiveData(nullptr, 0, TChunkEnd::Quiet); // the quiet that ends the last line
    QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(Steady::now() - started).count();
    const std::int64_t residentFed = ResidentBytes();
    // As the close: the copy, then the stop.
    engine.SaveDoubleLog();
    engine.ChangeState(TRecordCommand::rcStop);
    const std::int64_t peak = PeakResidentBytes();

    const QString log = engine.GetLogFileName();
    const QString copy = engine.GetTxtFileName();
    const bool copyWhole = options.CopyOff ? !QFile::exists(copy) : SameContent(copy, log);
    std::printf("day memory: %.0f MiB of %s lines in %lld-byte chunks through the engine "
                "into %s%s, %.1f s\n",
                Mib(fed), options.LineFeeds ? "81-byte LF-ended" : "82-byte",
                static_cast<long long>(ChunkSize),
                options.Headless ? "headless mode's view" : "the main window (offscreen)",
                options.CopyOff ? ", the copy off" : "", seconds);
    std::printf("resident before the first line: %.1f MiB; after the day: %.1f MiB\n",
                Mib(residentBefore), Mib(residentFed));
    const double goal = options.Headless ? HeadlessGoalMib : WindowGoalMib;
    std::printf("peak resident (VmHWM): %.1f MiB; goal at most %.0f MiB: %s\n", Mib(peak), goal,
                Mib(peak) <= goal ? "met" : "MISSED");
    std::printf("log %.0f MiB; the day's copy %s\n", Mib(FileSize(log)),
                options.CopyOff ? (copyWhole ? "not written, as set" : "WRITTEN though off")
                                : (copyWhole ? "holds the same bytes" : "DIFFERS from the log"));
    if (window) {
        for (const QString& error : window->Errors())
            std::printf("the window showed an error: %s\n", qPrintable(error));
        if (!window->Errors().isEmpty())
            return 1;
    }
    // Headless mode's view says a failing log on standard error only: the count tells here.
    const std::int64_t lost = engine.LostBytes();
    if (lost > 0)
        std::printf("%lld received bytes did NOT reach the log\n", static_cast<long long>(lost));
    std::fflush(stdout);
    return copyWhole && lost == 0 && Mib(peak) <= goal ? 0 : 1;
}

} // namespace

} // namespace ostrel::bench

int main(int argc, char** argv) {
    return ostrel::bench::RunWindowBenchmark(
        "day_memory", argc, argv, [](const QApplication& application) {
            return ostrel::bench::Run(ostrel::bench::ParseOptions(application));
        });
}
