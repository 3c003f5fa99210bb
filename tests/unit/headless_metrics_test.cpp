/*
 * Drives a HeadlessMetrics object by hand and checks the metrics file it leaves on disk, sample by
 * sample. State calls go through it to a fake inner view and, once Start has run, lead to a
 * rewrite of the file. Totals come from a callback that returns the fixture's figures and time
 * from a manual clock, so values and timestamps can be compared exactly. A change is written only
 * when the event loop runs, so Settle comes between a change and the read of the file; Start and
 * Stopped write at once.
 */
#include "app/headless_metrics.h"
#include "fakes/fake_engine_view.h"
#include "fakes/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// The sample of `name` in the file, for the recorder the tests name; empty when none.
QByteArray Sample(const QString& file, const char* name) {
    // The label holds the escaped form of `recorder`: each quote and backslash gains a backslash,
    // so site "1" \a is looked up as site \"1\" \\a. Wrong escaping in the file therefore shows as
    // an empty sample.
    const QByteArray start = QByteArray(name) + "{recorder=\"site \\\"1\\\" \\\\a\"} ";
    for (const QByteArray& line : ReadFile(file).split('\n')) {
        if (line.startsWith(start))
            return line.mid(start.size());
    }
    return {};
}

class HeadlessMetricsTest : public ::testing::Test {
protected:
    // The mask would cut a new file down to 0600, so a 0644 file proves that the mode is set
    // explicitly. It belongs to the whole process, hence the restore in the destructor.
    HeadlessMetricsTest() : FOldMask(::umask(0077)) {}
    ~HeadlessMetricsTest() override { ::umask(FOldMask); }

    // Lets the writes that changes asked for happen.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TempDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 22), QTime(10, 15, 3), Qt::UTC)};
    FakeEngineView inner;
    MetricsFigures figures;
    const QString recorder = QStringLiteral("site \"1\" \\a");

private:
    mode_t FOldMask;
};

TEST_F(HeadlessMetricsTest, EachChangeOfStateIsWrittenAndTheFiguresGoWithIt) {
    const QString file = dir.File(QStringLiteral("x.prom"));
    HeadlessMetrics metrics(inner, file, recorder, clock, [this] { return figures; });
    // Given before Start, the state reaches the inner view at once but the file only with the
    // first write.
    metrics.ShowRecordState(TRecordState::rsStarted, false);
    Settle();
    EXPECT_FALSE(QFile::exists(file)) << "nothing before the start";
    EXPECT_EQ(inner.State, TRecordState::rsStarted) << "the view behind is told";

    metrics.Start();
    EXPECT_EQ(Sample(file, "ostrel_running"), "1");
    EXPECT_EQ(Sample(file, "ostrel_recording"), "1");
    EXPECT_EQ(Sample(file, "ostrel_port_open"), "1");
    EXPECT_EQ(Sample(file, "ostrel_log_writable"), "1");
    EXPECT_EQ(Sample(file, "ostrel_last_byte_timestamp_seconds"), "0");
    EXPECT_EQ(Sample(file, "ostrel_start_time_seconds"), "1797934503.000");
    EXPECT_EQ(Sample(file, "ostrel_heartbeat_timestamp_seconds"), "1797934503.000");
    // Qt keeps one hex digit per class of user, so 0x0644 reads like the octal mode; the mask
    // drops the separate owner digit.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0fff, QFileDevice::Permissions(0x0644))
        << "0644 whatever the umask";
    const QByteArray text = ReadFile(file);
    EXPECT_TRUE(text.contains("# HELP ostrel_bytes_today ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n# TYPE ostrel_bytes_today gauge\n")) << text.toStdString();

    // Bytes alone are no change: they wait for the next write.
    figures.BytesToday = 43;
    figures.LinesToday = 1;
    figures.LastByteMs = clock.NowMs() + 250;
    metrics.ShowDayFigures(TDayFigures{});
    Settle();
    EXPECT_EQ(Sample(file, "ostrel_bytes_today"), "0");

    // The silence is the change that triggers a write, and the waiting byte figures go out with
    // it. The heartbeat moves on by 60 seconds, from ...503 to ...563, while the last byte stays
    // at 503.250.
    clock.AddSeconds(60);
    metrics.ShowLineSilentSince(clock.Now());
    Settle();
    EXPECT_EQ(Sample(file, "ostrel_line_silent"), "1");
    EXPECT_EQ(Sample(file, "ostrel_bytes_today"), "43");
    EXPECT_EQ(Sample(file, "ostrel_lines_today"), "1");
    EXPECT_EQ(Sample(file, "ostrel_last_byte_timestamp_seconds"), "1797934503.250");
    EXPECT_EQ(Sample(file, "ostrel_heartbeat_timestamp_seconds"), "1797934563.000");

    // The rows run in order on one object, and each starts from the state the row before it left.
    const struct {
        const char* Name;
        std::function<void()> Change;
        const char* Metric;
        const char* Value;
    } changes[] = {
        {"the log refuses", [&] { metrics.ShowLogWriteFailure(QStringLiteral("Нет места")); },
         "ostrel_log_writable", "0"},
        {"bytes dropped",
         [&] {
             figures.LostBytes = 4096;
             metrics.ShowDroppedBytes(4096);
         },
         "ostrel_lost_bytes", "4096"},
        {"the port lost", [&] { metrics.ShowRecordState(TRecordState::rsStarted, true); },
         "ostrel_port_open", "0"},
        {"the port back", [&] { metrics.ShowRecordState(TRecordState::rsStarted, false); },
         "ostrel_port_open", "1"},
        {"a device awaited",
         [&] {
             // The call after this one reports the port as not lost, yet the sample must be 0: an
             // awaited device is enough to count the port as closed.
             metrics.ShowDeviceAwaited(PortAbsence::Missing, QStringLiteral("/dev/ttyUSB0"));
             metrics.ShowRecordState(TRecordState::rsStarted, false);
         },
         "ostrel_port_open", "0"},
        {"data again", [&] { metrics.ShowLineSilentSince(std::nullopt); }, "ostrel_line_silent",
         "0"},
        {"paused",
         [&] {
             // The absence is cleared first; otherwise the port would still count as closed in the
             // check after the loop.
             metrics.ShowDeviceAwaited(PortAbsence::None, QString());
             metrics.ShowRecordState(TRecordState::rsPaused, false);
         },
         "ostrel_recording", "0"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        change.Change();
        Settle();
        EXPECT_EQ(Sample(file, change.Metric), change.Value) << ReadFile(file).toStdString();
    }
    EXPECT_EQ(Sample(file, "ostrel_port_open"), "1") << "a pause keeps the port open";
    EXPECT_EQ(inner.WriteFailure, QStringLiteral("Нет места"));
    EXPECT_EQ(inner.Dropped, 4096);

    metrics.Stopped();
    EXPECT_EQ(Sample(file, "ostrel_running"), "0");
    EXPECT_EQ(Sample(file, "ostrel_recording"), "0");
    EXPECT_EQ(Sample(file, "ostrel_port_open"), "0");
    EXPECT_EQ(Sample(file, "ostrel_lost_bytes"), "4096") << "what the run lost stays";
    // Hidden entries are listed too, so a temporary file left by any of the writes would show.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("x.prom")});
}

TEST_F(HeadlessMetricsTest, AFolderThatTakesNoFileIsTriedAgainAtTheNextWrite) {
    const QString folder = dir.File(QStringLiteral("textfile"));
    const QString file = folder + QStringLiteral("/x.prom");
    HeadlessMetrics metrics(inner, file, recorder, clock, [this] { return figures; });
    metrics.ShowRecordState(TRecordState::rsStarted, false);
    // The folder does not exist yet, so this write fails, and it must do so without an exception.
    metrics.Start();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(QDir().mkpath(folder));
    metrics.ShowRecordState(TRecordState::rsStarted, true);
    Settle();
    EXPECT_EQ(Sample(file, "ostrel_port_open"), "0");
}

} // namespace
} // namespace ostrel::test
