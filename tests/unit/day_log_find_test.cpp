#include "controls/day_log_find.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace ostrel::test {
namespace {

struct ScanCase {
    const char* Name;
    qint64 End;         // the region's end; -1 the whole file
    const char* StopAt; // the memo's first line
    bool Forward;
    std::optional<DayLogPlace> From;
    std::optional<qint64> Line; // of the match, from 0
};

// Lines of "ab" at 0, 2 and 5 (the last with no line end); "old 1"/"old 2" and "memo" mark
// where a memo's part would start.
const QByteArray Log = "ab 0\r\n" // 0
                       "x\r\n"    // 1
                       "ab 2\r\n" // 2
                       "memo\r\n" // 3
                       "cd\n"     // 4: LF alone ends a line as well
                       "ab 5";    // 5

TEST(DayLogScanTest, FindsInTheRegionForwardAndBackward) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("day.log"));
    WriteFile(path, Log);
    const qint64 memoAt = Log.indexOf("memo");
    const ScanCase cases[] = {
        {"whole, forward", -1, "", true, DayLogPlace{}, 0},
        {"forward from a line", -1, "", true, DayLogPlace{6, 1}, 2},
        {"forward to the last line", -1, "", true, DayLogPlace{Log.indexOf("memo"), 3}, 5},
        {"whole, backward", -1, "", false, std::nullopt, 5},
        {"backward before a line", -1, "", false, DayLogPlace{Log.indexOf("ab 2"), 2}, 0},
        {"backward before the first", -1, "", false, DayLogPlace{}, std::nullopt},
        {"up to the memo", memoAt, "", false, std::nullopt, 2},
        {"forward past the memo's start", memoAt, "", true, DayLogPlace{memoAt, 3}, std::nullopt},
        // The byte count fell short of the memo's first line: on up to it, not beyond.
        {"short, on to the memo", memoAt - 6, "memo", false, std::nullopt, 2},
        {"short, no stop line", memoAt - 6, "", false, std::nullopt, 0},
        {"stop line never met", memoAt, "gone", false, std::nullopt, 5},
    };
    for (const ScanCase& c : cases) {
        TDayLogScan scan({path, c.End, c.StopAt}, {QStringLiteral("AB"), Qt::CaseInsensitive},
                         TCodePage::Windows1251, c.Forward, c.From);
        int steps = 0;
        while (!scan.Step(3) && steps < 100)
            ++steps;
        ASSERT_TRUE(scan.Done()) << c.Name;
        EXPECT_TRUE(scan.Error().isEmpty()) << c.Name;
        ASSERT_EQ(scan.Match().has_value(), c.Line.has_value()) << c.Name;
        if (!c.Line)
            continue;
        EXPECT_EQ(scan.Match()->At.Line, *c.Line) << c.Name;
        EXPECT_EQ(scan.Match()->At.Offset, Log.indexOf("ab " + QByteArray::number(*c.Line)))
            << c.Name;
        EXPECT_EQ(scan.Match()->Text, "ab " + QByteArray::number(*c.Line)) << c.Name;
        EXPECT_EQ(scan.Match()->Next.Line, *c.Line + 1) << c.Name;
    }
}

// Lines as the memo shows them in the data code page, so "Вход" finds the CP866 record.
TEST(DayLogScanTest, DecodesInTheDataCodePage) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("day.log"));
    WriteFile(path, "\x82\xe5\xae\xa4 101\r\n"); // "Вход 101" in CP866
    TDayLogScan scan({path, -1, {}}, {QStringLiteral("вход"), Qt::CaseInsensitive},
                     TCodePage::Cp866, true, DayLogPlace{});
    while (!scan.Step())
        ;
    ASSERT_TRUE(scan.Match());
    EXPECT_EQ(scan.Match()->At.Line, 0);
    TDayLogScan other({path, -1, {}}, {QStringLiteral("вход"), Qt::CaseInsensitive},
                      TCodePage::Windows1251, true, DayLogPlace{});
    while (!other.Step())
        ;
    EXPECT_FALSE(other.Match());
}

// No log yet is nothing found, no error; one that cannot be read says why.
TEST(DayLogScanTest, MissingAndUnreadableLogs) {
    TempDir dir;
    TDayLogScan missing({dir.File(QStringLiteral("none.log")), -1, {}}, {QStringLiteral("a")},
                        TCodePage::Windows1251, true, DayLogPlace{});
    EXPECT_TRUE(missing.Done());
    EXPECT_FALSE(missing.Match());
    EXPECT_TRUE(missing.Error().isEmpty());
    // A folder at the log's name, as a file of mode 0000 would be for all but root.
    const QString folder = dir.File(QStringLiteral("folder.log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TDayLogScan refused({folder, -1, {}}, {QStringLiteral("a")}, TCodePage::Windows1251, true,
                        DayLogPlace{});
    EXPECT_TRUE(refused.Done());
    EXPECT_FALSE(refused.Match());
    EXPECT_FALSE(refused.Error().isEmpty());
}

} // namespace
} // namespace ostrel::test
