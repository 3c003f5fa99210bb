#include "alarm_command.h"

#include "platform/process_group.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <vector>

namespace ostrel {

namespace {

struct AlarmTexts {
    Q_DECLARE_TR_FUNCTIONS(AlarmCommand)
};

// How often a group whose first process has ended is looked at until its last one has.
constexpr int LingerCheckMs = 500;

// One start of the command: its first process and the group it leads, until all of it is gone.
class TAlarmRun final : public QObject {
public:
    using QObject::QObject;

    QProcess Process{this};
    qint64 Group = 0;
    // Asked to end at the limit.
    bool Killed = false;
    bool LeaderDone = false;
    // Nothing of it is left, or it has been killed: its group id may belong to another now.
    bool Done = false;
    QTimer Limit{this};
    QTimer Grace{this};
    QTimer Linger{this};

    bool Alive() const { return !Done && GroupAlive(Group); }
    void Signal(int signal) const {
        if (!Done)
            SignalGroup(Group, signal);
    }
    void Finish() {
        Done = true;
        Limit.stop();
        Grace.stop();
        Linger.stop();
        deleteLater();
    }
    // The first process has ended: the run is over once what it started has ended too.
    void LeaderEnded() {
        LeaderDone = true;
        if (!GroupAlive(Group))
            Finish();
        else if (!Grace.isActive()) // else killed at the grace's end
            Linger.start();
    }
};

// FRuns has no other children.
std::vector<TAlarmRun*> RunsOf(const QObject& parent) {
    std::vector<TAlarmRun*> runs;
    for (QObject* child : parent.children())
        runs.push_back(static_cast<TAlarmRun*>(child));
    return runs;
}

} // namespace

TAlarmCommand::~TAlarmCommand() {
    const std::vector<TAlarmRun*> runs = RunsOf(FRuns);
    for (TAlarmRun* run : runs) {
        QObject::disconnect(&run->Process, nullptr, nullptr, nullptr);
        run->Limit.stop();
        run->Grace.stop();
        run->Linger.stop();
    }
    // A command of the last moments (the alarm's end at a stop) gets a little time; then its
    // whole group is asked to end, and what is left is killed.
    const QDeadlineTimer finish(FinishAtEndMs);
    for (TAlarmRun* run : runs)
        if (run->Process.state() != QProcess::NotRunning)
            run->Process.waitForFinished(int(finish.remainingTime()));
    for (TAlarmRun* run : runs)
        if (run->Alive())
            run->Signal(SIGTERM);
    const QDeadlineTimer grace(KillGraceAtEndMs);
    const auto anyAlive = [&runs] {
        for (TAlarmRun* run : runs)
            if (run->Alive())
                return true;
        return false;
    };
    while (anyAlive() && !grace.hasExpired()) {
        bool waited = false;
        for (TAlarmRun* run : runs)
            if (run->Process.state() != QProcess::NotRunning) {
                // Reaps the first process once it has ended, so it no longer counts.
                run->Process.waitForFinished(10);
                waited = true;
            }
        if (!waited)
            QThread::msleep(10);
    }
    for (TAlarmRun* run : runs)
        if (run->Alive())
            run->Signal(SIGKILL);
    // Reaped here, so QProcess's destructor finds nothing left to kill.
    for (TAlarmRun* run : runs)
        if (run->Process.state() != QProcess::NotRunning)
            run->Process.waitForFinished(FinishAtEndMs);
}

void TAlarmCommand::SetCommandLine(const QString& commandLine) {
    FCommandLine = commandLine;
    FWords = SplitCommandWords(commandLine);
}

int TAlarmCommand::Running() const {
    int running = 0;
    for (const TAlarmRun* run : RunsOf(FRuns))
        running += run->Done ? 0 : 1;
    return running;
}

void TAlarmCommand::Run(const QStringList& arguments) {
    if (!FWords.Ok()) {
        Fail(FCommandLine, AlarmTexts::tr("не делится на слова (%1) и не запущена")
                               .arg(CommandMistakeText(FWords.Mistake)));
        return;
    }
    QStringList words = FWords.Words;
    if (words.isEmpty())
        return;
    const QString program = words.takeFirst();
    auto* run = new TAlarmRun(&FRuns);
    QProcess* process = &run->Process;
    process->setProgram(program);
    process->setArguments(words + arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    StartInOwnGroup(*process);

    run->Limit.setSingleShot(true);
    run->Grace.setSingleShot(true);
    run->Linger.setInterval(LingerCheckMs);
    QObject::connect(&run->Limit, &QTimer::timeout, run, [run, grace = FKillGraceMs] {
        if (run->LeaderDone && !run->Alive()) {
            run->Finish();
            return;
        }
        run->Killed = !run->LeaderDone;
        run->Signal(SIGTERM);
        run->Linger.stop();
        run->Grace.start(grace);
    });
    QObject::connect(&run->Grace, &QTimer::timeout, run, [run] {
        run->Signal(SIGKILL);
        // A first process still running reports once it is reaped.
        if (run->LeaderDone)
            run->Finish();
    });
    QObject::connect(&run->Linger, &QTimer::timeout, run, [run] {
        if (!run->Alive())
            run->Finish();
    });
    QObject::connect(
        process, &QProcess::errorOccurred, run, [this, run, program](QProcess::ProcessError error) {
            // The other errors end in finished().
            if (error != QProcess::FailedToStart)
                return;
            Fail(program, AlarmTexts::tr("не запускается: %1").arg(run->Process.errorString()));
            run->Finish();
        });
    QObject::connect(process, &QProcess::finished, run,
                     [this, run, program](int code, QProcess::ExitStatus status) {
                         if (run->Killed) {
                             Fail(program, AlarmTexts::tr("не завершилась за %1 с и остановлена")
                                               .arg(FKillAfterMs / 1000.0));
                         } else if (status == QProcess::CrashExit) {
                             Fail(program, AlarmTexts::tr("завершилась аварийно"));
                         } else if (code != 0) {
                             Fail(program, AlarmTexts::tr("завершилась с кодом %1").arg(code));
                         }
                         if (run->Killed && !run->Grace.isActive())
                             run->Finish(); // killed at the grace's end
                         else
                             run->LeaderEnded();
                     });
    run->Limit.start(FKillAfterMs);
    process->start();
    // Known from the fork on, before started() comes: an end right now must find the group.
    run->Group = process->processId();
}

void TAlarmCommand::Fail(const QString& program, const QString& reason) const {
    if (FOnFailure)
        FOnFailure(AlarmTexts::tr("Команда сигнала \"%1\" %2").arg(program, reason));
}

} // namespace ostrel
