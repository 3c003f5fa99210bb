#include "support/headless_run.h"
#include "support/loopback.h"
#include "support/pseudo_terminal.h"
#include "support/rsyslog_daemon.h"
#include "support/temp_dir.h"
#include "support/tls_certificates.h"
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
// own on loopback talking TLS with certificates of a CA of the test's, with the real program
// writing the site's log files.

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

// The site's log as the centre writes it (README: "Shipping to the centre"): each line with
// every control character but the tab as "#" and three octal digits, then its own line end,
// CR LF or LF; a zero byte right before a lone LF is dropped.
QByteArray AsShipped(const QByteArray& log) {
    QByteArray shipped;
    QList<QByteArray> lines = log.split('\n');
    lines.removeLast(); // no LF yet: not read yet
    for (QByteArray line : lines) {
        const bool crLf = line.endsWith('\r');
        if (crLf)
            line.chop(1);
        else if (line.endsWith('\0'))
            line.chop(1);
        for (const char byte : line)
            if (static_cast<unsigned char>(byte) < 0x20 && byte != '\t')
                shipped +=
                    '#' +
                    QByteArray::number(static_cast<unsigned char>(byte), 8).rightJustified(3, '0');
            else
                shipped += byte;
        shipped += crLf ? "\r\n" : "\n";
    }
    return shipped;
}

// A message as a site sends it, claiming `site`.
QByteArray Message(const char* site, const char* line) {
    return OctetCounted("<133>1 2027-01-02T09:00:00Z " + QByteArray(site) +
                        " ostrel LogFiles 20270102 - " + line);
}

class ShippingTest : public HeadlessRunTest {
protected:
    void SetUp() override {
        if (RsyslogBinary().isEmpty())
            GTEST_SKIP() << "rsyslogd is not installed (Debian package rsyslog): the log "
                            "shipping configurations are not tried";
        if (!RsyslogHasTls())
            GTEST_SKIP() << "rsyslog's TLS driver is not installed (Debian package rsyslog-gnutls)";
        if (CertificateTool().isEmpty())
            GTEST_SKIP() << "certtool is not installed (Debian package gnutls-bin)";
        ASSERT_TRUE(authority.Made());
        centreCertificate = authority.Issue(QStringLiteral("logs.example.net"));
        siteCertificate = authority.Issue(QStringLiteral("north-7.ats"));
        ASSERT_TRUE(centreCertificate.Made() && siteCertificate.Made());
        port = UnusedLoopbackPort();
        ASSERT_NE(port, 0);
        const QByteArray portText = "port=\"" + QByteArray::number(port) + '"';
        const auto quoted = [](const QString& path) { return '"' + path.toUtf8() + '"'; };
        centre = std::make_unique<RsyslogDaemon>(
            Folder("centre"),
            Filled("ostrel-centre.conf",
                   {{"port=\"6514\"", portText},
                    {"\"/etc/ostrel-centre/tls/ca.pem\"", quoted(authority.File())},
                    {"\"/etc/ostrel-centre/tls/centre.pem\"", quoted(centreCertificate.File)},
                    {"\"/etc/ostrel-centre/tls/centre.key\"", quoted(centreCertificate.Key)},
                    {"[\"site1\"]", "[\"north-7.ats\", \"east-2\"]", 2},
                    {"\"/var/log/ostrel-centre/", '"' + Centre().toUtf8() + '/', 2}}));
        site = std::make_unique<RsyslogDaemon>(
            Folder("site"),
            Filled("ostrel-site.conf",
                   {{"\"/var/log/ostrel/", '"' + Folder("recorder").toUtf8() + '/'},
                    {"\"site1\"", "\"north-7.ats\""},
                    {"target=\"logs.example.net\"", "target=\"127.0.0.1\"", 2},
                    {"port=\"6514\"", portText},
                    {"\"/etc/ostrel-site/tls/ca.pem\"", quoted(authority.File())},
                    {"\"/etc/ostrel-site/tls/site.pem\"", quoted(siteCertificate.File)},
                    {"\"/etc/ostrel-site/tls/site.key\"", quoted(siteCertificate.Key)}}));
        recorder.Set("Devices", "COM1", terminal.SlavePath());
    }

    // Two levels down, so that a name leading out of it still stays in the scratch folder.
    QString Centre() { return dir.File(QStringLiteral("centre/records")); }
    // The centre's copy of the site's log of `day`.
    QString CentreLog(const QDate& day) {
        return Centre() + QStringLiteral("/north-7.ats/LogFiles/") +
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

    // Until the centre holds exactly the bytes of the site's log of `day`, as shipped.
    void ExpectArrived(const QDate& day = QDate::currentDate()) {
        const QByteArray written = AsShipped(ReadFile(recorder.Log(day)));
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
                  AsShipped(ReadFile(recorder.Log(QDate::currentDate()))));
    }

    CertificateAuthority authority{Folder("tls")};
    Certificate centreCertificate;
    Certificate siteCertificate;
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
    EXPECT_EQ(ReadFile(CentreLog(first)), AsShipped(Records("A")));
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
    EXPECT_TRUE(
        WaitUntil([&] { return InOrderWithin(AsShipped(ReadFile(log)), ReadFile(centreLog)); },
                  ArrivalTimeoutMs()))
        << "the site wrote:\n"
        << ReadFile(log).data() << "\nthe centre has:\n"
        << ReadFile(centreLog).data();
    ASSERT_TRUE(recorder.Terminate());
}

// A permitted site may send as any site the centre files, and no other: names the centre does
// not permit, and names that would lead out of its folder, are kept apart; a CR LF inside a
// message stays inside its line.
TEST_F(ShippingTest, TheCentreFilesOnlyPermittedSitesAndKeepsEachMessageOnOneLine) {
    StartCentre();
    const QByteArray sent =
        Message("north-7.ats", "forged\r\n  A 1\t\xc2\xf5\xee\xe4\r") +
        Message("east-2", "another permitted site's name") + Message("south-1", "not permitted") +
        Message("../../etc", "a path") +
        OctetCounted("<133>1 2027-01-02T09:00:01Z north-7.ats ostrel ../.. 20270102 - a path") +
        OctetCounted("<133>1 2027-01-02T09:00:02Z north-7.ats ostrel LogFiles ../x - a path") +
        OctetCounted("<133>1 2027-01-02T09:00:03Z north-7.ats other LogFiles 20270102 - other") +
        Message("south-1", "last");
    ASSERT_TRUE(SendOverTls(port, sent, siteCertificate)) << centre->Errors().data();
    const QString unfiled = Centre() + QStringLiteral("/unfiled.log");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(unfiled).endsWith(" last\n"); }))
        << ReadFile(unfiled).data() << centre->Errors().data();
    EXPECT_TRUE(centre->Stop()) << centre->Errors().data();

    EXPECT_EQ(ReadFile(CentreLog(QDate(2027, 1, 2))), "forged#015#012  A 1\t\xc2\xf5\xee\xe4\r\n");
    const QByteArray kept = ReadFile(unfiled);
    EXPECT_EQ(kept.count('\n'), 6) << kept.data();
    for (const char* line :
         {" south-1 ostrel LogFiles 20270102 - not permitted\n", " a path\n", " other\n"})
        EXPECT_TRUE(kept.contains(line)) << line << " in\n" << kept.data();
    QStringList written;
    for (QDirIterator file(Centre(), QDir::Files, QDirIterator::Subdirectories); file.hasNext();)
        written << file.next();
    written.sort();
    EXPECT_EQ(written, (QStringList{Centre() + QStringLiteral("/east-2/LogFiles/20270102.log"),
                                    CentreLog(QDate(2027, 1, 2)), unfiled}));
}

// Without a certificate the centre permits nobody comes in: no plain TCP, no certificate, one of
// our CA for a name the centre does not permit, one of another CA for a permitted name.
TEST_F(ShippingTest, TheCentreRefusesClientsWithoutAPermittedCertificate) {
    StartCentre();
    CertificateAuthority stranger(Folder("stranger"));
    const Certificate intruder = authority.Issue(QStringLiteral("intruder"));
    const Certificate lookalike = stranger.Issue(QStringLiteral("north-7.ats"));
    ASSERT_TRUE(intruder.Made() && lookalike.Made());
    const QByteArray forged = Message("north-7.ats", "forged");
    EXPECT_TRUE(Send(port, forged)); // TCP takes it; the centre makes nothing of it
    // Under TLS 1.3 the centre checks the client's certificate after the client has finished
    // its handshake, so a client may send and end before the refusal reaches it: what counts
    // is that the centre writes nothing of theirs.
    SendOverTls(port, forged, Certificate{});
    SendOverTls(port, forged, intruder);
    SendOverTls(port, forged, lookalike);
    // The refusals came first: once a permitted site's line is there, they had their chance.
    ASSERT_TRUE(SendOverTls(port, Message("north-7.ats", "permitted"), siteCertificate));
    const QString log = CentreLog(QDate(2027, 1, 2));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).endsWith("permitted\n"); }))
        << centre->Errors().data();
    EXPECT_TRUE(centre->Stop()) << centre->Errors().data();
    EXPECT_EQ(ReadFile(log), "permitted\n");
    QStringList written;
    for (QDirIterator file(Centre(), QDir::Files, QDirIterator::Subdirectories); file.hasNext();)
        written << file.next();
    EXPECT_EQ(written, QStringList{log});
    EXPECT_TRUE(centre->Errors().contains("intruder")) << centre->Errors().data();
}

// What the site's recorder wrote is what the centre writes, in the documented escapes: zero
// bytes, control characters, windows-1251 and a record longer than a chunk.
TEST_F(ShippingTest, EveryByteOfTheSitesLinesArrives) {
    StartCentre();
    StartSite();
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    QByteArray longRecord;
    for (int i = 0; longRecord.size() < 3000; ++i)
        longRecord += "\xc4\xeb\xe8\xed\xed\xe0\xff " + QByteArray::number(i) + '\t';
    const QByteArray records = QByteArrayLiteral("zero\0byte\t\xc2\xf5\xee\xe4 \xb9"
                                                 "101\r\n") +
                               QByteArrayLiteral("\0\0 leading\r\n") +
                               "  \x1b[2J escape\x01\x7f\r\n" + longRecord + "\r\n";
    Record(records);
    Record(Records("A"));
    ExpectArrived();
    ASSERT_TRUE(recorder.Terminate());
    ExpectNothingMoreArrives();
    const QByteArray centreLog = ReadFile(CentreLog(QDate::currentDate()));
    EXPECT_TRUE(centreLog.startsWith("zero#000byte\t\xc2\xf5\xee\xe4 \xb9"
                                     "101\r\n#000#000 "
                                     "leading\r\n  #033[2J escape#001\x7f\r\n"))
        << centreLog.data();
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
