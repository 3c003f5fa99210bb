// What a find through a whole day's log costs: 80 MB of call records (a day at 9600 baud
// flat out) with the only match in the last line, read a step at a time as the find bar
// does. The window waits for a step at most, never for the whole log.

#include "controls/day_log_find.h"
#include "bench/call_records.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace ostrel::bench {

namespace {

constexpr qint64 DayBytes = qint64(80) << 20;
constexpr double StepGoalMs = 50; // the longest the window may wait between its events
constexpr double DayGoalMs = 3000;

int Run() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("day.log"));
    {
        const CallRecords records = MakeCallRecords(10'000);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        qint64 written = 0;
        while (written < DayBytes)
            written += file.write(records.Bytes);
        file.write("\xCE\xF2\xE1\xEE\xE9 \xEB\xE8\xED\xE8\xE8\r\n"); // "Отбой линии"
    }
    std::printf("day log find: %lld MB of Windows-1251 call records, the match in the last "
                "line\n",
                static_cast<long long>(QFile(path).size() >> 20));
    bool ok = true;
    const struct {
        const char* Name;
        MemoSearch Search;
    } searches[] = {
        {"any case, Cyrillic", {QStringLiteral("ОТБОЙ"), Qt::CaseInsensitive}},
        {"matching case, digits", {QStringLiteral("99999999"), Qt::CaseSensitive}},
    };
    for (const auto& search : searches) {
        TDayLogScan scan({path, -1, {}}, search.Search, TCodePage::Windows1251, true,
                         DayLogPlace{});
        QElapsedTimer whole;
        whole.start();
        double longestStep = 0;
        int steps = 0;
        for (bool done = false; !done; ++steps) {
            QElapsedTimer step;
            step.start();
            done = scan.Step();
            longestStep = std::max(longestStep, double(step.nsecsElapsed()) / 1e6);
        }
        const double totalMs = double(whole.nsecsElapsed()) / 1e6;
        const bool found = scan.Match().has_value();
        const bool pass = totalMs < DayGoalMs && longestStep < StepGoalMs &&
                          found == (search.Search.Text != QStringLiteral("99999999"));
        ok = ok && pass;
        std::printf("  %-24s whole day %7.0f ms in %d steps, longest step %5.1f ms "
                    "(goals < %.0f, < %.0f ms) %s\n",
                    search.Name, totalMs, steps, longestStep, DayGoalMs, StepGoalMs,
                    pass ? "ok" : "MISSED");
    }
    return ok ? 0 : 1;
}

} // namespace

} // namespace ostrel::bench

int main() {
    return ostrel::bench::Run();
}
