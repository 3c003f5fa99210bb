// Headless's metrics as the node exporter's textfile collector reads them, while the
// recorder's state changes.

#include "support/headless_run.h"
#include "support/node_exporter.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel::test {
namespace {

using MetricsTest = HeadlessRunTest;

// Sets the umask for the scope, as the service's UMask= does for the recorder.
class Umask {
public:
    explicit Umask(mode_t mask) : FOld(::umask(mask)) {}
    ~Umask() { ::umask(FOld); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t FOld;
};

TEST_F(MetricsTest, TheNodeExporterSeesTheRecordersStateChange) {
    if (NodeExporterBinary().isEmpty())
        GTEST_SKIP() << "prometheus-node-exporter is not installed";
    // Not there yet: the recorder says so once and records all the same.
    const QString textfiles = dir.File(QStringLiteral("textfile"));
    const QString metrics = textfiles + QStringLiteral("/x.prom");
    NodeExporter exporter(textfiles);
    ASSERT_TRUE(exporter.Start()) << exporter.Errors().toStdString();

    PseudoTerminal terminal;
    HeadlessRecorder recorder(Folder("site"));
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    recorder.AddArguments({QStringLiteral("--metrics"), metrics});
    {
        const Umask serviceMask(0027);
        recorder.Start();
    }
    ASSERT_TRUE(recorder.Reported("не удаётся записать метрики в " + metrics.toUtf8()))
        << recorder.Errors().toStdString();
    ASSERT_TRUE(terminal.Write("first\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == "first\r\n"; }));

    QByteArray scrape;
    const auto value = [&](const char* name) {
        return Sample(scrape, QByteArray(name) + "{recorder=\"ostrel\"}");
    };
    // True once a scrape has the values.
    const auto seen = [&](std::initializer_list<std::pair<const char*, const char*>> values) {
        return WaitUntil([&] {
            scrape = exporter.Scrape().value_or(QByteArray());
            for (const auto& [name, wanted] : values) {
                if (value(name) != wanted)
                    return false;
            }
            return true;
        });
    };

    // Tried again at the next write, which also carries the figures.
    ASSERT_TRUE(QDir().mkpath(textfiles));
    ASSERT_TRUE(seen({{"ostrel_running", "1"},
                      {"ostrel_recording", "1"},
                      {"ostrel_port_open", "1"},
                      {"ostrel_log_writable", "1"},
                      {"ostrel_line_silent", "0"},
                      {"ostrel_lost_bytes", "0"},
                      {"ostrel_bytes_today", "7"},
                      {"ostrel_lines_today", "1"}}))
        << scrape.toStdString() << recorder.Errors().toStdString();
    EXPECT_TRUE(recorder.Reported("метрики снова записываются в " + metrics.toUtf8()));
    EXPECT_EQ(recorder.ErrorText().count(QStringLiteral("не удаётся записать метрики")), 1)
        << recorder.Errors().toStdString();
    EXPECT_EQ(Sample(scrape, "node_textfile_scrape_error"), "0") << scrape.toStdString();
    // For the exporter's own user, whatever the recorder's umask; no temporary file is left.
    EXPECT_EQ(QFileInfo(metrics).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(QDir(textfiles).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("x.prom")});
    const double firstByte = value("ostrel_last_byte_timestamp_seconds").toDouble();
    const double firstBeat = value("ostrel_heartbeat_timestamp_seconds").toDouble();
    EXPECT_GT(firstByte, 1.7e9) << scrape.toStdString();
    EXPECT_GE(firstBeat, firstByte);

    // More bytes: they go out with the next write, whose heartbeat is newer.
    ASSERT_TRUE(terminal.Write("second\r\nthird\r\n"));
    ASSERT_TRUE(seen({{"ostrel_bytes_today", "22"}, {"ostrel_lines_today", "3"}}))
        << scrape.toStdString();
    EXPECT_GT(value("ostrel_heartbeat_timestamp_seconds").toDouble(), firstBeat);
    EXPECT_GE(value("ostrel_last_byte_timestamp_seconds").toDouble(), firstByte);

    // The device goes away: said at once, not with the next minute.
    terminal.Close();
    ASSERT_TRUE(seen({{"ostrel_recording", "1"}, {"ostrel_port_open", "0"}}))
        << scrape.toStdString();

    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();
    ASSERT_TRUE(seen({{"ostrel_running", "0"},
                      {"ostrel_recording", "0"},
                      {"ostrel_port_open", "0"},
                      {"ostrel_bytes_today", "22"}}))
        << scrape.toStdString();
}

// The window keeps no metrics: asking it for some is a wrong option, not a file never written.
TEST_F(MetricsTest, TheWindowProgramRefusesMetrics) {
    QProcess program;
    program.start(ProgramBinary(),
                  {QStringLiteral("--metrics"), dir.File(QStringLiteral("x.prom"))});
    ASSERT_TRUE(program.waitForFinished(Patience()));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("--metrics"));
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("x.prom"))));
}

} // namespace
} // namespace ostrel::test
