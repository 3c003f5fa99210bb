#pragma once

#include "settings/command_words.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ostrel {

// The user's command for the silent-line alarm: a program and its arguments, started without
// a shell and without waiting for it. Its output goes where ours goes (the journal under a
// service). A command that cannot start, fails or hangs is reported, and one that hangs is
// ended after KillAfterMs: recording never waits for it. The command runs in a process group
// of its own, and the whole group is ended at that limit and at our end, so nothing it started
// outlives it. Main thread only.
class TAlarmCommand {
public:
    static constexpr int KillAfterMs = 60000;
    // Between the request to end (SIGTERM) and the kill of what is left.
    static constexpr int KillGraceMs = 3000;
    // What a command still running at the end gets before it is ended.
    static constexpr int FinishAtEndMs = 3000;
    // And at the end, between the request to end and the kill.
    static constexpr int KillGraceAtEndMs = 1000;

    using TFailureEvent = std::function<void(const QString& message)>;

    TAlarmCommand() = default;
    ~TAlarmCommand();
    TAlarmCommand(const TAlarmCommand&) = delete;
    TAlarmCommand& operator=(const TAlarmCommand&) = delete;

    // Split as a shell splits words, with nothing expanded (SplitCommandWords); blanks only
    // run nothing. One that does not split is reported at each run instead.
    void SetCommandLine(const QString& commandLine);
    void SetKillAfter(int milliseconds, int graceMs = KillGraceMs) {
        FKillAfterMs = milliseconds;
        FKillGraceMs = graceMs;
    }
    void SetOnFailure(TFailureEvent handler) { FOnFailure = std::move(handler); }

    // Starts the program with the user's arguments followed by `arguments`; returns at once.
    void Run(const QStringList& arguments);
    // Commands whose processes are not all gone yet.
    int Running() const;

private:
    void Fail(const QString& program, const QString& reason) const;

    QString FCommandLine;
    CommandWords FWords;
    int FKillAfterMs = KillAfterMs;
    int FKillGraceMs = KillGraceMs;
    TFailureEvent FOnFailure;
    // Parent of one object per command run; each deletes itself once its group is gone.
    QObject FRuns;
};

} // namespace ostrel
