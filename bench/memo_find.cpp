// What a search through a day of lines costs in the main window's memo: the find bar's next
// match when the only one is in the last line (every line decoded and looked at), with and
// without matching case, and a paint of the view with every match in it marked.

#include "bench/call_records.h"
#include "controls/memo.h"
#include "controls/memo_search.h"
#include "text/code_page.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace ostrel::bench {

namespace {

constexpr qsizetype DayLines = 300'000;
constexpr qsizetype DistinctLines = 1000;
constexpr double GoalMs = 250; // "well under a second" for a whole day's lines
constexpr int Rounds = 5;

// Call records in Windows-1251 with a Cyrillic word, and one marked line at the very end.
std::vector<QByteArray> DayOfLines() {
    const CallRecords records = MakeCallRecords(DistinctLines);
    std::vector<QByteArray> distinct;
    qsizetype begin = 0;
    for (const qsizetype end : records.LineEnds) {
        distinct.push_back(records.Bytes.mid(begin, RecordWidth) + " \xC2\xF5\xEE\xE4");
        begin = end;
    }
    std::vector<QByteArray> lines;
    lines.reserve(std::size_t(DayLines));
    for (qsizetype i = 0; i + 1 < DayLines; ++i)
        lines.push_back(distinct[std::size_t(i % DistinctLines)]);
    lines.push_back("\xCE\xF2\xE1\xEE\xE9 \xEB\xE8\xED\xE8\xE8"); // "Отбой линии"
    return lines;
}

double BestMs(const std::function<void()>& work) {
    double best = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

int Run() {
    TMemo memo;
    memo.resize(472, 274);
    for (const QByteArray& line : DayOfLines())
        memo.AddLine(line);
    memo.show();
    QCoreApplication::processEvents();
    std::printf("memo find: %lld lines of %d-byte Windows-1251 call records, best of %d\n",
                static_cast<long long>(memo.LineCount()), RecordWidth + 5, Rounds);

    bool ok = true;
    const struct {
        const char* Name;
        MemoSearch Search;
    } searches[] = {
        {"any case, Cyrillic", {QStringLiteral("ОТБОЙ"), Qt::CaseInsensitive}},
        {"matching case, Cyrillic", {QStringLiteral("Отбой"), Qt::CaseSensitive}},
        {"matching case, digits", {QStringLiteral("99999999"), Qt::CaseSensitive}},
    };
    for (const auto& search : searches) {
        memo.SetHighlight(search.Search);
        bool found = false;
        const double ms = BestMs([&] {
            memo.SetCursorPosition({});
            found = memo.FindNext(true);
        });
        const bool expected = search.Search.Text != QStringLiteral("99999999");
        const bool pass = ms < GoalMs && found == expected;
        ok = ok && pass;
        std::printf("  next match over the whole day, %-24s %8.1f ms  (goal < %.0f ms) %s\n",
                    search.Name, ms, GoalMs, pass ? "ok" : "MISSED");
    }

    // Every row in view holds a match.
    memo.SetHighlight({QString::fromUtf8("Вход"), Qt::CaseInsensitive});
    memo.SetCursorPosition({DayLines / 2, 0});
    const double paintMs = BestMs([&] { memo.viewport()->repaint(); });
    std::printf("  paint of the view with every match marked         %8.2f ms\n", paintMs);
    return ok ? 0 : 1;
}

} // namespace

} // namespace ostrel::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        return ostrel::bench::Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "memo find: %s\n", error.what());
        return 2;
    }
}
