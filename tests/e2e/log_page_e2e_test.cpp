#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

namespace ostrel::test {
namespace {

struct LogPage {
    const char* Name;
    int Stored;        // cmbCodePage_ItemIndex
    const char* Iconv; // the page as iconv names it, as the README tells a reader
    QByteArray Record; // a device's record in that page
    QString Text;      // and what it says
    // The event lines' words in that page.
    QString Started;
    QString Stopped;
};

void PrintTo(const LogPage& page, std::ostream* out) {
    *out << page.Name;
}

class LogPageTest : public HeadlessRunTest, public ::testing::WithParamInterface<LogPage> {};

// The real program with event lines on: the whole day's log converts from the device's page
// with iconv, as a reader in a UTF-8 terminal would do it, and holds the records and the
// event lines alike; the day's copy holds the records as they came.
TEST_P(LogPageTest, TheWholeLogReadsInTheDevicesPage) {
    const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (iconv.isEmpty())
        GTEST_SKIP() << "iconv is not installed (Debian's libc-bin has it)";
    const LogPage& page = GetParam();
    PseudoTerminal terminal;
    HeadlessRecorder recorder(Folder(page.Name));
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    recorder.Set("Log", "cmbCodePage_ItemIndex", QString::number(page.Stored));
    recorder.Set("Log", "cbxDoubleLog_Checked", QStringLiteral("1"));
    recorder.Set("Signals", "cbxLogEvents_Checked", QStringLiteral("1"));
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();

    ASSERT_TRUE(terminal.Write(page.Record + "\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()).contains(page.Record); }));
    ASSERT_TRUE(recorder.Terminate()) << recorder.Errors().data();
    EXPECT_EQ(recorder.ExitCode(), 0);

    QProcess convert;
    convert.start(iconv, {QStringLiteral("-f"), QString::fromLatin1(page.Iconv),
                          QStringLiteral("-t"), QStringLiteral("UTF-8"), recorder.Log()});
    ASSERT_TRUE(convert.waitForFinished(Patience())) << convert.errorString().toStdString();
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().data();
    const QString log = QString::fromUtf8(convert.readAllStandardOutput());
    const QString expected = QStringLiteral("Ostrel: %1 %2 ---\r\n%3\r\n")
                                 .arg(page.Started, terminal.SlavePath(), page.Text);
    EXPECT_TRUE(log.contains(expected)) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("Ostrel: %1 ---\r\n").arg(page.Stopped)))
        << log.toStdString();
    EXPECT_EQ(ReadFile(recorder.Log(QDate::currentDate(), ".txt")), page.Record + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LogPageTest,
    ::testing::Values(LogPage{"Windows1251", 0, "WINDOWS-1251", "\xC0\xE1\xEE\xED\xE5\xED\xF2 201",
                              QStringLiteral("Абонент 201"), QStringLiteral("запись начата, порт"),
                              QStringLiteral("запись остановлена")},
                      LogPage{"Cp866", 1, "CP866", "\x80\xA1\xAE\xAD\xA5\xAD\xE2 201",
                              QStringLiteral("Абонент 201"), QStringLiteral("запись начата, порт"),
                              QStringLiteral("запись остановлена")},
                      LogPage{"Koi8R", 2, "KOI8-R", "\xE1\xC2\xCF\xCE\xC5\xCE\xD4 201",
                              QStringLiteral("Абонент 201"), QStringLiteral("запись начата, порт"),
                              QStringLiteral("запись остановлена")},
                      LogPage{"Utf8", 3, "UTF-8",
                              "\xD0\x90\xD0\xB1\xD0\xBE\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x82 201",
                              QStringLiteral("Абонент 201"), QStringLiteral("запись начата, порт"),
                              QStringLiteral("запись остановлена")},
                      LogPage{"Latin1", 4, "ISO-8859-1", "Caf\xE9 201", QStringLiteral("Café 201"),
                              QStringLiteral("zapis nachata, port"),
                              QStringLiteral("zapis ostanovlena")}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ostrel::test
