/*
 * Checks the report text made from line error flags, and the debug log that several threads write
 * to at once. The log's file name is shared by the whole process: SetDebugFileName turns the log
 * on with a path and off with an empty string, and lines given outside that span are dropped.
 */
#include "ports/serial_device.h"
#include "serial/debug_log.h"
#include "serial/read_thread.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ostrel::test {
namespace {

TEST(CommEventReport, NamesTheFlagsInOrder) {
    struct Case {
        std::uint32_t Flags;
        const char* Report;
    };
    // EvtMask is the flags' sum in decimal: CE_FRAME 8 and CE_BREAK 16 give 24. CE_BREAK and
    // CE_RXOVER have no name in the report and come out as the unknown text.
    const Case cases[] = {
        {CE_FRAME, "Comm Event: CE_FRAME, EvtMask = 8"},
        {CE_OVERRUN | CE_RXPARITY, "Comm Event: CE_OVERRUN and CE_RXPARITY, EvtMask = 6"},
        {CE_FRAME | CE_BREAK, "Comm Event: CE_FRAME and EV_ERR Unknown EvtMask, EvtMask = 24"},
        {0, "Comm Event: NULL Error, EvtMask = 0"},
        {CE_RXOVER, "Comm Event: EV_ERR Unknown EvtMask, EvtMask = 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommEventReport(c.Flags), QByteArray(c.Report));
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

TEST(DebugLog, OffUntilNamedThenWholeLinesFromEveryThread) {
    TempDir dir;
    const QString file = dir.File(QStringLiteral("debug.txt"));
    DebugLine(QStringLiteral("discarded"));
    SetDebugFileName(file);
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 3; ++thread) {
        writers.emplace_back([thread] {
            for (int i = 0; i < 200; ++i)
                DebugLine(
                    QStringLiteral("thread %1 line %2 with some length to it").arg(thread).arg(i));
        });
    }
    // All writers must be done before the error line is logged, or it would not be sure to land at
    // index 600.
    for (std::thread& writer : writers)
        writer.join();
    DebugSystemError(ENOENT, "Unable to open: ");
    SetDebugFileName(QString());
    DebugLine(QStringLiteral("discarded again"));

    const QList<QByteArray> lines = ReadFile(file).split('\n');
    ASSERT_EQ(lines.size(), 3 * 200 + 2); // the last is the empty rest after the final break
    // The order of lines between threads is open, so each line is checked only for an intact start
    // and end.
    for (qsizetype i = 0; i < 600; ++i)
        EXPECT_TRUE(lines[i].startsWith("thread ") && lines[i].endsWith(" with some length to it"))
            << lines[i].toStdString();
    EXPECT_EQ(lines[600], "Unable to open: GetLastError returned: \"No such file or directory\"");
}

} // namespace
} // namespace ostrel::test
