// What a flood of received bytes costs the memo alone, per MiB: call records in chunks of
// 2048 bytes as the engine hands them over (a line cut at the chunk's end goes on with the
// next, the line ends a chunk ends with held for the next), the event loop run after each
// chunk, so that frames are drawn at their own pace. The memo has the main window's size,
// font and bound; shown on the offscreen platform unless another is named, e.g.
//     DISPLAY=:7 build/bench/memo_flood
// CPU is the whole process's, the threads Qt draws with included.

#include "bench/bench_io.h"
#include "bench/bench_window.h"
#include "bench/call_records.h"
#include "controls/memo.h"
#include "engine/day_copy.h"
#include "forms/memo_font.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::bench {

namespace {

constexpr double MiB = 1024.0 * 1024.0;
constexpr qsizetype ChunkSize = 2048;
using test::PaintCounter;
constexpr int MaxRuns = 99;
constexpr double MaxMib = 1024;

struct Run {
    double CpuMs = 0;
    double WallMs = 0;
    int TextPaints = 0;
    int BarPaints = 0;
    bool Intact = false;
};

Run Flood(const QByteArray& bytes) {
    TMemo memo;
    memo.setFont(MemoFont());
    memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo.SetBound(TDayCopy::MemoBytes, TDayCopy::MemoLines);
    QByteArray left;
    QObject::connect(&memo, &TMemo::LinesLeft, [&left](const QByteArray& lines) {
        // Only the size: a copy of the day is not what is measured.
        left.resize(left.size() + lines.size());
    });
    memo.resize(472, 274);
    memo.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const PaintCounter text(*memo.viewport());
    const PaintCounter bar(*memo.verticalScrollBar());

    const auto cpuBefore = ProcessCpuTime();
    const Steady::time_point started = Steady::now();
    QByteArray held; // the line ends the last chunk ended with
    bool continuing = false;
    for (qsizetype at = 0; at < bytes.size(); at += ChunkSize) {
        QByteArray chunk = held + bytes.mid(at, ChunkSize);
        qsizetype kept = chunk.size();
        while (kept > 0 && (chunk[kept - 1] == '\r' || chunk[kept - 1] == '\n'))
            --kept;
        held = chunk.sliced(kept);
        chunk.truncate(kept);
        if (continuing)
            memo.ContinueLine(chunk);
        else
            memo.AddLine(chunk);
        continuing = true;
        QCoreApplication::processEvents();
    }
    const Steady::time_point ended = Steady::now();
    const auto cpuAfter = ProcessCpuTime();

    Run run;
    run.CpuMs = std::chrono::duration<double, std::milli>(cpuAfter - cpuBefore).count();
    run.WallMs = std::chrono::duration<double, std::milli>(ended - started).count();
    run.TextPaints = text.Paints();
    run.BarPaints = bar.Paints();
    // Every byte is in what left and what stays, each line ended by CR LF.
    run.Intact = left.size() + memo.Text().ByteSize() == bytes.size() - held.size() + 2;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

struct Options {
    double Mib = 64;
    int Runs = 5;
};

Options ParseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures the memo's CPU per MiB of a flood of received lines."));
    parser.addHelpOption();
    const QCommandLineOption mib(QStringLiteral("mib"),
                                 QStringLiteral("MiB sent in each run (default 64)."),
                                 QStringLiteral("N"), QStringLiteral("64"));
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Runs, the median shown (default 5)."),
                                  QStringLiteral("N"), QStringLiteral("5"));
    parser.addOptions({mib, runs});
    parser.process(application);
    Options options;
    bool ok = false;
    options.Mib = parser.value(mib).toDouble(&ok);
    if (!ok || !(options.Mib > 0) || options.Mib > MaxMib)
        throw std::invalid_argument("--mib takes a size above 0 and up to 1024");
    options.Runs = parser.value(runs).toInt(&ok);
    if (!ok || options.Runs < 1 || options.Runs > MaxRuns)
        throw std::invalid_argument("--runs takes a count from 1 to 99");
    return options;
}

int RunAll(const Options& options) {
    const auto lines = std::max<long long>(1, std::llround(options.Mib * MiB / (RecordWidth + 2)));
    const CallRecords records = MakeCallRecords(qsizetype(lines));
    const double mib = double(records.Bytes.size()) / MiB;
    std::printf("memo flood: %.1f MiB of %d-byte call records in %lld-byte chunks, the event "
                "loop after each (platform %s); medians of %d runs\n",
                mib, RecordWidth + 2, static_cast<long long>(ChunkSize),
                qPrintable(QGuiApplication::platformName()), options.Runs);
    std::vector<double> cpu, wall, textPaints, barPaints;
    bool intact = true;
    for (int i = 0; i < options.Runs; ++i) {
        const Run run = Flood(records.Bytes);
        intact = intact && run.Intact;
        cpu.push_back(run.CpuMs / mib);
        wall.push_back(run.WallMs / mib);
        textPaints.push_back(run.TextPaints);
        barPaints.push_back(run.BarPaints);
    }
    std::printf("%12s %12s %12s %12s\n", "CPU ms/MiB", "wall ms/MiB", "text paints", "bar paints");
    std::printf("%12.2f %12.2f %12.0f %12.0f\n", Median(cpu), Median(wall), Median(textPaints),
                Median(barPaints));
    if (!intact)
        std::printf("bytes were lost: what left and what stays is not what came\n");
    std::fflush(stdout);
    return intact ? 0 : 1;
}

} // namespace

} // namespace ostrel::bench

int main(int argc, char** argv) {
    return ostrel::bench::RunWindowBenchmark(
        "memo_flood", argc, argv, [](const QApplication& application) {
            return ostrel::bench::RunAll(ostrel::bench::ParseOptions(application));
        });
}
