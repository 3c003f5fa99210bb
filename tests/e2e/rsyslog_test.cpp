#include "support/headless_run.h"
#include "support/loopback.h"
#include "support/pseudo_terminal.h"
#include "support/rsyslog_daemon.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// The shipped site and centre configurations of packaging/rsyslog, each in an rsyslogd of its
// own on loopback, with the real program writing the site's log files.

namespace ostrel::test {
namespace {

// rsyslog tries a centre that was away again after 10 s, and later ones further apart: a
// minute of its retries on top of the usual patience.
int ArrivalTimeoutMs() {
    return 60000 + Patience();
}

struct Value {
    QByteArray Shipped; // as the file is shipped: what an admin edits
    QByteArray Ours;
    int Count = 1;
};

// The shipped file with the test's values in place of the admin's.
QByteArray Filled(const char* name, const std::vector<Value>& values) {
    QByteArray text = ReadFile(QStringLiteral(OSTREL_RSYSLOG_CONFIGS "/") + QLatin1String(name));
    EXPECT_FALSE(text.isEmpty()) << name;
    for (const Value& value : values) {
        EXPECT_EQ(text.count(value.Shipped), value.Count) << name << ": " << value.Shipped.data();
        text.replace(value.Shipped, value.Ours);
    }
    return text;
}

// Call records as an exchange prints them in windows-1251: leading blanks, tabs, Cyrillic,
// a blank line and a CR inside a record; `batch` tells the records of one write apart.
QByteArray Records(const char* batch) {
    QByteArray records;
    for (int call = 1; call <= 5; ++call)
        records += "  " + QByteArray(batch) + ' ' + QByteArray::number(call) +
                   "\t\xc2\xf5\xee\xe4\xff\xf9\xe8\xe9 \xb9" + QByteArray::number(100 + call) +
                   "\t\xf2\xf0\xe0\xed\xea \xa8\xb8\t0:0" + QByteArray::number(call) + ":17\r\n";
    return records + "\r\n\xc8\xf2\xee\xe3\xee\r\x81\x98\xff\r\n";
}

class ShippingTest : public HeadlessRunTest {
protected:
    void SetUp() override {
        if (RsyslogBinary().isEmpty())
            GTEST_SKIP() << "rsyslogd is not installed (Debian package rsyslog): the log "
                            "shipping configurations are not tried";
        port = UnusedLoopbackPort();
        ASSERT_NE(port, 0);
        const QByteArray portText = "port=\"" + QByteArray::number(port) + '"';
        centre = std::make_unique<RsyslogDaemon>(
            Folder("centre"), Filled("ostrel-centre.conf",
                                     {{"port=\"10514\"", portText},
                                      {"\"/var/log/ostrel/", '"' + Centre().toUtf8() + '/', 2}}));
        site = std::make_unique<RsyslogDaemon>(
            Folder("site"), Filled("ostrel-site.conf", {{"\"/var/log/ostrel/*/",
                                                         '"' + recorder.LogFolder().toUtf8() + '/'},
                                                        {"\"site1\"", "\"north-7.ats\""},
                                                        {"\"logs.example.net\"", "\"127.0.0.1\""},
                                                        {"port=\"10514\"", portText}}));
        recorder.Set("Devices", "COM1", terminal.SlavePath());
    }

    // Two levels down, so that a name leading out of it still stays in the scratch folder.
    QString Centre() { return dir.File(QStringLiteral("centre/records")); }
    // The centre's copy of the site's log of `day`.
    QString CentreLog(const QDate& day) {
        return Centre() + QStringLiteral("/north-7.ats/") +
               day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    }

    void StartCentre() {
        ASSERT_TRUE(centre->Start()) << centre->Errors().data();
        ASSERT_TRUE(WaitUntil([&] { return Listens(port); })) << centre->Errors().data();
    }
    void StartSite() { ASSERT_TRUE(site->Start()) << site->Errors().data(); }

    // Records `records` through the program, then waits until its log of `day` ends so.
    void Record(const QByteArray& records, const QDate& day = QDate::currentDate()) {
        ASSERT_TRUE(terminal.Write(records));
        ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log(day)).endsWith(records); }))
            << ReadFile(recorder.Log(day)).data();
    }

    // Until the centre holds exactly the bytes of the site's log of `day`.
    void ExpectArrived(const QDate& day = QDate::currentDate()) {
        const QByteArray written = ReadFile(recorder.Log(day));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_TRUE(
            WaitUntil([&] { return ReadFile(CentreLog(day)) == written; }, ArrivalTimeoutMs()))
            << "the site wrote:\n"
            << written.toHex(' ').data() << "\nthe centre has:\n"
            << ReadFile(CentreLog(day)).toHex(' ').data() << "\nsite:\n"
            << site->Errors().data() << "\ncentre:\n"
            << centre->Errors().data();
    }

    // Both stopped, so that a line sent twice has had every chance to arrive twice.
    void ExpectNothingMoreArrives() {
        EXPECT_TRUE(site->Stop()) << site->Errors().data();
        EXPECT_TRUE(centre->Stop()) << centre->Errors().data();
        EXPECT_EQ(ReadFile(CentreLog(QDate::currentDate())),
                  ReadFile(recorder.Log(QDate::currentDate())));
    }

    int port = 0;
    PseudoTerminal terminal;
    HeadlessRecorder recorder{Folder("recorder")};
    std::unique_ptr<RsyslogDaemon> centre;
    std::unique_ptr<RsyslogDaemon> site;
};

// Two runs of the program a day apart, the first after the site's rsyslog started: its log
// folder and each day's file are new to it.
TEST_F(ShippingTest, EachDaysRecordsArriveAsTheSiteWroteThemInAFileOfTheirDay) {
    if (!QFile::exists(FakeClockLibrary()))
        GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
    StartCentre();
    StartSite();
    const QDate first(2026, 12, 21);
    recorder.StartAt("2026-12-21 12:00:00");
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    Record(Records("A"), first);
    ASSERT_EQ(ReadFile(recorder.Log(first)), Records("A"));
    ExpectArrived(first);
    ASSERT_TRUE(recorder.Terminate());

    HeadlessRecorder nextDay(Folder("recorder")); // the same settings and log folder
    const QDate second(2026, 12, 22);
    nextDay.StartAt("2026-12-22 09:00:00");
    ASSERT_TRUE(nextDay.Reported("Процесс запущен")) << nextDay.Errors().data();
    Record(Records("B"), second);
    ExpectArrived(second);
    EXPECT_EQ(ReadFile(CentreLog(first)), Records("A"));
    ASSERT_TRUE(nextDay.Terminate());
    EXPECT_TRUE(site->Stop()) << site->Errors().data();
    EXPECT_TRUE(centre->Stop()) << centre->Errors().data();
}

// What the site's rsyslog read while the centre was stopped waits in its queue.
TEST_F(ShippingTest, RecordsWrittenWhileTheCentreIsStoppedArriveWhenItIsBack) {
    StartCentre();
    StartSite();
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    Record(Records("A"));
    ExpectArrived();

    ASSERT_TRUE(centre->Stop()) << centre->Errors().data();
    Record(Records("B"));
    Record(Records("C"));
    ASSERT_TRUE(WaitUntil([&] { return site->Errors().contains("127.0.0.1"); }))
        << "the site never missed the centre: " << site->Errors().data();
    Record(Records("D"));
    StartCentre();
    ExpectArrived();
    ASSERT_TRUE(recorder.Terminate());
    ExpectNothingMoreArrives();
}

// A site that comes up while its centre is still down sends each line once it is there.
TEST_F(ShippingTest, ASiteUpBeforeItsCentreSendsEachLineOnce) {
    StartSite();
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    Record(Records("A"));
    ASSERT_TRUE(WaitUntil([&] { return site->Errors().contains("127.0.0.1"); }))
        << "the site never missed the centre: " << site->Errors().data();
    StartCentre();
    ExpectArrived();
    ASSERT_TRUE(recorder.Terminate());
    ExpectNothingMoreArrives();
}

// The lines of `site` in their order within `centre`, whatever else `centre` holds.
bool InOrderWithin(const QByteArray& site, const QByteArray& centre) {
    const QList<QByteArray> lines = centre.split('\n');
    auto next = lines.cbegin();
    for (const QByteArray& line : site.split('\n')) {
        next = std::find(next, lines.cend(), line);
        if (next == lines.cend())
            return false;
        ++next;
    }
    return true;
}

// The queue is on the disk: what waits there for a centre that is away outlives a crash of
// the site's rsyslog, and comes in order after the lines before it, if maybe twice.
TEST_F(ShippingTest, LinesQueuedForTheCentreOutliveACrashOfTheSite) {
    StartCentre();
    StartSite();
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    Record(Records("A"));
    ExpectArrived();

    ASSERT_TRUE(centre->Stop()) << centre->Errors().data();
    Record(Records("B"));
    const QString queue = dir.File(QStringLiteral("site/ostrel-site.00000001"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(queue).contains("  B 5\t"); }))
        << "not in the queue: " << site->Errors().data();
    ASSERT_TRUE(site->Kill());
    Record(Records("D"));
    StartSite();
    StartCentre();
    const QString log = recorder.Log();
    const QString centreLog = CentreLog(QDate::currentDate());
    EXPECT_TRUE(WaitUntil([&] { return InOrderWithin(ReadFile(log), ReadFile(centreLog)); },
                          ArrivalTimeoutMs()))
        << "the site wrote:\n"
        << ReadFile(log).data() << "\nthe centre has:\n"
        << ReadFile(centreLog).data();
    ASSERT_TRUE(recorder.Terminate());
}

// Names that would lead out of the centre's folder are no file names: such lines are kept apart.
TEST_F(ShippingTest, TheCentreKeepsLinesWithoutASafeSiteOrDayInUnfiled) {
    StartCentre();
    const QByteArray lines = "<133>1 2026-12-22T09:00:00Z ../../etc ostrel - 20261222 - a\n"
                             "<133>1 2026-12-22T09:00:01Z north-7 ostrel - ../../x - b\n"
                             "<133>1 2026-12-22T09:00:02Z north-7 other - 20261222 - c\n";
    ASSERT_TRUE(Send(port, lines));
    const QString unfiled = Centre() + QStringLiteral("/unfiled.log");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(unfiled).count('\n') == 3; }))
        << ReadFile(unfiled).data() << centre->Errors().data();
    EXPECT_TRUE(centre->Stop()) << centre->Errors().data();
    QStringList written;
    for (QDirIterator file(dir.Path(), {QStringLiteral("*.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
         file.hasNext();)
        written << file.next();
    EXPECT_EQ(written, QStringList{unfiled});
}

// The state file: a restarted site sends what came while it was stopped, and nothing twice.
TEST_F(ShippingTest, ARestartedSiteGoesOnWhereItStopped) {
    StartCentre();
    StartSite();
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    Record(Records("A"));
    ExpectArrived();

    ASSERT_TRUE(site->Stop()) << site->Errors().data();
    Record(Records("B"));
    StartSite();
    Record(Records("C"));
    ExpectArrived();
    ASSERT_TRUE(recorder.Terminate());
    ExpectNothingMoreArrives();
}

} // namespace
} // namespace ostrel::test
