/*
 * Each run gets its own QProcess under one parent object, whose children are the only record of
 * what is running. A single-shot timer kills a process that takes too long, and the signal
 * handlers turn a failed start, a crash, a nonzero code or that kill into a message for the
 * failure handler. The timer and the end of a process are noticed through the event loop.
 */
#include "alarm_command.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace ostrel {

namespace {

struct AlarmTexts {
    Q_DECLARE_TR_FUNCTIONS(AlarmCommand)
};

} // namespace

TAlarmCommand::~TAlarmCommand() {
    // A command of the last moments (the alarm's end at a stop) gets a little time; the rest
    // is killed by QProcess's destructor.
    QDeadlineTimer deadline(FinishAtEndMs);
    // One deadline serves all processes: if the first takes 2 s of the 3 s, the next gets at most
    // 1 s.
    for (QProcess* process : FProcesses.findChildren<QProcess*>()) {
        // Waiting can emit finished(), whose handler would report through an object already being
        // destroyed.
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        if (process->state() != QProcess::NotRunning)
            process->waitForFinished(int(deadline.remainingTime()));
    }
}

void TAlarmCommand::SetCommandLine(const QString& commandLine) {
    FCommandLine = commandLine;
}

// A finished process still counts until the event loop carries out its deleteLater().
int TAlarmCommand::Running() const {
    return int(FProcesses.findChildren<QProcess*>().size());
}

void TAlarmCommand::Run(const QStringList& arguments) {
    QStringList words = QProcess::splitCommand(FCommandLine);
    if (words.isEmpty())
        return;
    const QString program = words.takeFirst();
    auto* process = new QProcess(&FProcesses);
    process->setProgram(program);
    process->setArguments(words + arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // A killed process also ends as CrashExit, so this flag, shared by both handlers and tested
    // first, tells a timeout from the program's own crash.
    auto killed = std::make_shared<bool>(false);
    QObject::connect(deadline, &QTimer::timeout, process, [process, killed] {
        *killed = true;
        process->kill();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [this, process, program](QProcess::ProcessError error) {
                         // The other errors end in finished().
                         if (error != QProcess::FailedToStart)
                             return;
                         Fail(program,
                              AlarmTexts::tr("не запускается: %1").arg(process->errorString()));
                         // No finished() follows a failed start, so the process is released here,
                         // and its timer with it.
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [this, process, program, killed, deadline](int code, QProcess::ExitStatus status) {
            deadline->stop();
            if (*killed) {
                Fail(program, AlarmTexts::tr("не завершилась за %1 с и остановлена")
                                  .arg(FKillAfterMs / 1000.0));
            } else if (status == QProcess::CrashExit) {
                Fail(program, AlarmTexts::tr("завершилась аварийно"));
            } else if (code != 0) {
                Fail(program, AlarmTexts::tr("завершилась с кодом %1").arg(code));
            }
            process->deleteLater();
        });
    deadline->start(FKillAfterMs);
    process->start();
}

void TAlarmCommand::Fail(const QString& program, const QString& reason) const {
    if (FOnFailure)
        FOnFailure(AlarmTexts::tr("Команда сигнала \"%1\" %2").arg(program, reason));
}

} // namespace ostrel
