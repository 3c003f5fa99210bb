#pragma once

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

namespace ostrel::test {

// The libfaketime library that StartAt preloads; tests skip where it is missing.
QString FakeClockLibrary();

// The built program.
QString ProgramBinary();

// The built demo device tool playing a file into its pseudo-terminal.
class DemoDevice {
public:
    // `pauseMs` of quiet after every line; `baud` 0 for as fast as the terminal takes it.
    DemoDevice(const QString& file, int pauseMs, int baud = 0);
    ~DemoDevice();
    DemoDevice(const DemoDevice&) = delete;
    DemoDevice& operator=(const DemoDevice&) = delete;

    QString Path() const { return FPath; }
    bool Done();

private:
    QProcess FProcess;
    QString FPath;
    QByteArray FOutput;
};

// One headless copy of the built program on the settings file `<folder>/ostrel.ini`, with its
// standard error collected. Copies of one test process share a runtime folder of their own,
// so they meet each other's guard and never the user's.
class HeadlessRecorder {
public:
    explicit HeadlessRecorder(QString folder);
    ~HeadlessRecorder();
    HeadlessRecorder(const HeadlessRecorder&) = delete;
    HeadlessRecorder& operator=(const HeadlessRecorder&) = delete;

    void Set(const char* section, const char* key, const QString& value) const;
    QString Settings() const { return FFolder + QStringLiteral("/ostrel.ini"); }
    QString LogFolder() const { return FFolder + QStringLiteral("/LogFiles"); }
    // The program's state between runs, in the folder and never the user's.
    QString StateFolder() const { return FFolder + QStringLiteral("/state/ostrel"); }
    // The day's file in the default log folder with the default prefix and name format.
    QString Log(const QDate& day = QDate::currentDate(), const char* extension = ".log") const;

    // Options after --headless and --config for the next start.
    void AddArguments(const QStringList& arguments) { FArguments += arguments; }
    // Standard error goes to that file, which Errors() then reads, rather than to a pipe.
    void StandardErrorTo(const QString& file);
    // `environment`: "NAME=value" variables added for the recorder.
    void Start(const QStringList& environment = {});
    // With the clock from `start` on ("2026-12-22 23:59:58", local time), `rate` times as
    // fast as the real one; `environment` as for Start.
    void StartAt(const char* start, int rate = 1, const QStringList& environment = {});

    bool Reported(const QByteArray& text, int timeoutMs = Patience());
    // Waits until standard error holds a match of `pattern`; the match, or none.
    QRegularExpressionMatch Reported(const QRegularExpression& pattern);
    bool Running() const { return FProcess.state() == QProcess::Running; }
    // Sends `signal` and waits for a normal end.
    bool EndsOn(int signal);
    bool Terminate();
    // Waits for the program to end by itself; true for a normal end.
    bool Finished();
    int ExitCode() const { return FProcess.exitCode(); }
    qint64 ProcessId() const { return FProcess.processId(); }
    QByteArray Errors() const { return FErrors; }
    QString ErrorText() const { return QString::fromUtf8(FErrors); }

private:
    void CollectErrors();

    QString FFolder;
    QStringList FArguments;
    QString FErrorFile;
    QProcess FProcess;
    QByteArray FErrors;
};

// The whole minutes a silence on a clock `rate` times as fast can have lasted, from moments
// on the test's real clock: the line before it sent and seen in the log, the line after it
// sent and its report seen. A busy machine stretches the silence, so a test asks for a minute
// within these, never for one fixed number.
struct SilenceMinutes {
    SilenceMinutes(int rate, qint64 beforeSentMs, qint64 beforeSeenMs, qint64 afterSentMs,
                   qint64 afterSeenMs)
        : Least(rate * (afterSentMs - beforeSeenMs) / 60000),
          Most(rate * (afterSeenMs - beforeSentMs) / 60000) {}
    bool Holds(qint64 minutes) const { return minutes >= Least && minutes <= Most; }
    qint64 Least;
    qint64 Most;
};

// `count` generated call records from `start` on, the same for the same seed.
QByteArray Calls(int count, std::uint32_t seed, const QDateTime& start);

// A scratch folder for recorders and the files their devices play.
class HeadlessRunTest : public ::testing::Test {
protected:
    // A folder of that name in the scratch folder, made if need be.
    QString Folder(const char* name);
    // A new file holding `calls`.
    QString CallsFile(const QByteArray& calls);

    TempDir dir;

private:
    int FFiles = 0;
};

} // namespace ostrel::test
