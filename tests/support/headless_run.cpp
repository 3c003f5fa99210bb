/*
 * Starts the built program and the demo device as child processes and judges them from outside, by
 * their output and the way they end. A test stores settings with Set, starts the recorder with
 * Start or StartAt, waits with Reported, then ends it with EndsOn or Terminate or lets it end
 * under Finished. These waits gather standard error through CollectErrors, so Errors() holds what
 * had arrived by the last of them.
 */
#include "headless_run.h"

#include "demo/call_record_generator.h"
#include "ini/ini_file.h"
#include "support/child_signals.h"
#include "support/wait.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>

namespace ostrel::test {

namespace {

// Made on first use and kept until the test process exits, so later recorders get the same path.
QString SharedRuntimeFolder() {
    static const QTemporaryDir folder; // made with mode 0700, as a runtime folder must be
    return folder.path();
}

} // namespace

QString FakeClockLibrary() {
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");
}

QString ProgramBinary() {
    return QStringLiteral(OSTREL_BINARY);
}

DemoDevice::DemoDevice(const QString& file, int pauseMs, int baud) {
    FProcess.start(QStringLiteral(OSTREL_DEMO_DEVICE),
                   {QStringLiteral("--file"), file, QStringLiteral("--pause-ms"),
                    QString::number(pauseMs), QStringLiteral("--baud"), QString::number(baud)});
    FProcess.waitForStarted();
    // The tool's first line is taken as the terminal's path, so the constructor waits for a whole
    // line; without one the path stays empty.
    WaitUntil([this] { return FProcess.canReadLine(); });
    FPath = QString::fromLocal8Bit(FProcess.readLine().trimmed());
}

DemoDevice::~DemoDevice() {
    FProcess.terminate();
    FProcess.waitForFinished();
}

bool DemoDevice::Done() {
    // Kept across calls, since "done" may arrive in pieces: "do" in one read and "ne" in the next.
    FOutput += FProcess.readAll();
    return FOutput.contains("done");
}

HeadlessRecorder::HeadlessRecorder(QString folder) : FFolder(std::move(folder)) {
    WithDefaultSignals(FProcess);
}

HeadlessRecorder::~HeadlessRecorder() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished();
    }
}

void HeadlessRecorder::Set(const char* section, const char* key, const QString& value) const {
    TIniFile(Settings()).WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
}

QString HeadlessRecorder::Log(const QDate& day, const char* extension) const {
    return LogFolder() + QStringLiteral("/ATS_") + day.toString(QStringLiteral("yyyyMMdd")) +
           QString::fromLatin1(extension);
}

void HeadlessRecorder::Start(const QStringList& environment) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), SharedRuntimeFolder());
    // A warning of Qt's is a fault of ours: the program ends on it and the test sees that.
    variables.insert(QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1"));
    // A service manager the tests run under is never told anything; a test gives its own.
    for (const char* manager :
         {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID", "STATE_DIRECTORY"})
        variables.remove(QString::fromLatin1(manager));
    variables.insert(QStringLiteral("XDG_STATE_HOME"), FFolder + QStringLiteral("/state"));
    // Cut at the first "=" only: "ASAN_OPTIONS=verify_asan_link_order=0" sets ASAN_OPTIONS to
    // "verify_asan_link_order=0". Coming last, these entries override the ones set above.
    for (const QString& variable : environment)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    FProcess.setProcessEnvironment(variables);
    FProcess.start(
        QStringLiteral(OSTREL_BINARY),
        QStringList{QStringLiteral("--headless"), QStringLiteral("--config"), Settings()} +
            FArguments);
    FProcess.waitForStarted();
}

void HeadlessRecorder::StandardErrorTo(const QString& file) {
    FErrorFile = file;
    FProcess.setStandardErrorFile(file);
}

void HeadlessRecorder::CollectErrors() {
    // Reading the pipe empties it, so new bytes are appended; the file is read whole each time, so
    // its content replaces the old.
    if (FErrorFile.isEmpty())
        FErrors += FProcess.readAllStandardError();
    else
        FErrors = ReadFile(FErrorFile);
}

void HeadlessRecorder::StartAt(const char* start, int rate, const QStringList& environment) {
    // The "@" lets the clock run on from the start moment instead of standing still there. A rate
    // of 60 adds " x60"; a rate of 1 adds nothing.
    QString clock = QStringLiteral("FAKETIME=@") + QString::fromLatin1(start);
    if (rate != 1)
        clock += QStringLiteral(" x%1").arg(rate);
    // The address sanitizer wants to be loaded first; the fake clock comes first here.
    Start(QStringList{QStringLiteral("LD_PRELOAD=") + FakeClockLibrary(), clock,
                      QStringLiteral("ASAN_OPTIONS=verify_asan_link_order=0")} +
          environment);
}

bool HeadlessRecorder::Reported(const QByteArray& text, int timeoutMs) {
    return WaitUntil(
        [&] {
            // Collected anew on each poll and searched as a whole, so text split between two reads
            // is still found.
            CollectErrors();
            return FErrors.contains(text);
        },
        timeoutMs);
}

QRegularExpressionMatch HeadlessRecorder::Reported(const QRegularExpression& pattern) {
    QRegularExpressionMatch match;
    WaitUntil([&] {
        CollectErrors();
        // Each poll replaces the match; after a timeout the caller gets the last one, whose
        // hasMatch() is false.
        match = pattern.match(ErrorText());
        return match.hasMatch();
    });
    return match;
}

// False also when the signal itself killed the program, since that is no normal exit. The exit
// code is not looked at: a program that ends with 3 still gives true, so a test checks ExitCode()
// besides.
bool HeadlessRecorder::EndsOn(int signal) {
    const bool ended = SignalAndWait(FProcess, signal);
    // Read once more after the end, for what the program wrote while shutting down.
    CollectErrors();
    return ended && FProcess.exitStatus() == QProcess::NormalExit;
}

bool HeadlessRecorder::Terminate() {
    return EndsOn(SIGTERM);
}

bool HeadlessRecorder::Finished() {
    const bool ended = FProcess.waitForFinished(Patience());
    CollectErrors();
    return ended && FProcess.exitStatus() == QProcess::NormalExit;
}

QByteArray Calls(int count, std::uint32_t seed, const QDateTime& start) {
    // One generator makes all the records, so each call carries on from the state the previous one
    // left; a count of 0 gives an empty array.
    CallRecordGenerator generator(seed, start);
    QByteArray calls;
    for (int i = 0; i < count; ++i)
        calls += generator.NextCall();
    return calls;
}

QString HeadlessRunTest::Folder(const char* name) {
    const QString folder = dir.File(QString::fromLatin1(name));
    QDir().mkpath(folder);
    return folder;
}

QString HeadlessRunTest::CallsFile(const QByteArray& calls) {
    // Counted up before use, so the first file is calls-1.txt, and a later one never overwrites a
    // file that a device may still be playing.
    const QString file = dir.File(QStringLiteral("calls-%1.txt").arg(++FFiles));
    WriteFile(file, calls);
    return file;
}

} // namespace ostrel::test
