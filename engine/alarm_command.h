#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ostrel {

// The user's command for the silent-line alarm: a program and its arguments, started without
// a shell and without waiting for it. Its output goes where ours goes (the journal under a
// service). A command that cannot start, fails or hangs is reported, and one that hangs is
// killed after KillAfterMs: recording never waits for it. Main thread only.
class TAlarmCommand {
public:
    static constexpr int KillAfterMs = 60000;
    // What a command still running at the end gets before it is killed.
    static constexpr int FinishAtEndMs = 3000;

    using TFailureEvent = std::function<void(const QString& message)>;

    TAlarmCommand() = default;
    ~TAlarmCommand();
    TAlarmCommand(const TAlarmCommand&) = delete;
    TAlarmCommand& operator=(const TAlarmCommand&) = delete;

    // Split as QProcess::splitCommand does (quotes group, no shell expansion); empty runs
    // nothing.
    void SetCommandLine(const QString& commandLine);
    void SetKillAfter(int milliseconds) { FKillAfterMs = milliseconds; }
    void SetOnFailure(TFailureEvent handler) { FOnFailure = std::move(handler); }

    // Starts the program with the user's arguments followed by `arguments`; returns at once.
    void Run(const QStringList& arguments);
    // Commands started and not finished yet.
    int Running() const;

private:
    void Fail(const QString& program, const QString& reason) const;

    QString FCommandLine;
    int FKillAfterMs = KillAfterMs;
    TFailureEvent FOnFailure;
    // Parent of the running processes; each deletes itself once finished.
    QObject FProcesses;
};

} // namespace ostrel
