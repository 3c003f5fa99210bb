/*
 * Tests the command that the engine starts when its silence alarm begins and again when it ends:
 * the arguments it gets, its end together with its children, and the reporting of each kind of
 * failure while recording goes on. The engine's time moves with Wait, a minute per Wait(60) as the
 * recorded stamps show, while the real processes are awaited with WaitUntil. Commands run beside
 * the test, so a result is awaited before it is compared. The fixtures build on each other, the
 * stubborn one adding a command whose children must end too.
 */
#include "engine_fixture.h"

#include "support/process_ends.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>

namespace ostrel::test {
namespace {

class AlarmCommandTest : public EngineTest {
protected:
    // With these settings a Wait(60) without received bytes is enough to raise the alarm.
    void Alarm(const QString& command) { engine->SetSignalSettings({1, command, false}); }
    bool Finished() {
        return WaitUntil([this] { return engine->AlarmCommand().Running() == 0; });
    }
};

// Writes each call's arguments after the first, '|' after each, one call a line, to the file
// its first argument names.
QString ArgumentsRecorder(const TempDir& dir) {
    const QString script = dir.File(QStringLiteral("record-arguments"));
    // The shell repeats the '%s|' format for each argument, so `ops team` stays one field, and >>
    // keeps the lines of earlier calls.
    WriteFile(script, "#!/bin/sh\n"
                      "out=\"$1\"; shift\n"
                      "printf '%s|' \"$@\" >> \"$out\"\n"
                      "printf '\\n' >> \"$out\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

TEST_F(AlarmCommandTest, RunsWithItsArgumentsOnEachAlarmAndItsEnd) {
    const QString calls = dir.File(QStringLiteral("calls"));
    // The script and the file are quoted because a temporary path may hold spaces; `ops team`
    // shows that a quoted pair arrives as one argument.
    Alarm(QStringLiteral("\"%1\" \"%2\" --to \"ops team\"").arg(ArgumentsRecorder(dir), calls));
    engine->ChangeState(TRecordCommand::rcStart);
    // The script writes the newline last, so a counted line is a complete one. Awaiting each line
    // before the next event also keeps the calls in order.
    const auto lines = [&calls] { return ReadFile(calls).count('\n'); };

    Wait(60);
    ASSERT_TRUE(WaitUntil([&] { return lines() == 1; }));
    // Received bytes never become arguments, whatever they hold.
    Receive("$(touch pwned); `id` \"quoted\"");
    ASSERT_TRUE(WaitUntil([&] { return lines() == 2; }));
    Wait(60);
    ASSERT_TRUE(WaitUntil([&] { return lines() == 3; }));
    engine->ChangeState(TRecordCommand::rcStop);
    ASSERT_TRUE(WaitUntil([&] { return lines() == 4; }));

    // Recording starts at 14:05:09. The first silence runs from there until the bytes come at
    // 14:06:09, hence the two stamps of `data`; the second runs from 14:06:09 until the stop at
    // 14:07:09, reported as `ended`.
    EXPECT_EQ(ReadFile(calls), "--to|ops team|silent|2004-03-05T14:05:09|\n"
                               "--to|ops team|data|2004-03-05T14:05:09|2004-03-05T14:06:09|\n"
                               "--to|ops team|silent|2004-03-05T14:06:09|\n"
                               "--to|ops team|ended|2004-03-05T14:06:09|2004-03-05T14:07:09|\n");
    EXPECT_TRUE(Finished());
    EXPECT_TRUE(view.CommandFailures.empty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

class StubbornCommandTest : public AlarmCommandTest {
protected:
    // A skip here keeps the test body from running. As the reaper, this process inherits children
    // that outlive the command and can see them end.
    void SetUp() override {
        if (!AdoptOrphans())
            GTEST_SKIP() << "cannot become the reaper of the command's orphans";
    }
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void StartStubborn() {
        Alarm(StubbornCommand(dir));
        engine->ChangeState(TRecordCommand::rcStart);
        Wait(60);
        ASSERT_TRUE(
            WaitUntil([this] { return !ReadFile(dir.File(QStringLiteral("group"))).isEmpty(); }));
        ASSERT_EQ(StubbornRunsIn(dir).Children.size(), 2);
    }
    // Every group the command led has no process left, nor any child it started.
    bool NothingLeft() {
        const StubbornRuns runs = StubbornRunsIn(dir);
        // With no group recorded there is nothing that could have ended, so that counts as a
        // failure.
        return !runs.Groups.isEmpty() && AllEnded(runs, 30000);
    }
};

TEST_F(StubbornCommandTest, IsEndedWithAllItStartedAtTheLimit) {
    engine->AlarmCommand().SetKillAfter(300, 300);
    ASSERT_NO_FATAL_FAILURE(StartStubborn());
    EXPECT_TRUE(NothingLeft());
    EXPECT_TRUE(Finished());
    ASSERT_TRUE(WaitUntil([this] { return !view.CommandFailures.empty(); }));
    // The 0.3 s in the text is the 300 ms set above; the two change together.
    EXPECT_TRUE(view.CommandFailures.back().contains(QStringLiteral("не завершилась за 0.3 с")))
        << view.CommandFailures.back().toStdString();
}

TEST_F(StubbornCommandTest, IsEndedWithAllItStartedWhenTheEngineEnds) {
    ASSERT_NO_FATAL_FAILURE(StartStubborn());
    QElapsedTimer ending;
    ending.start();
    // Destroys the engine while the command still runs, with the default limits in force.
    engine.reset();
    EXPECT_TRUE(NothingLeft());
    // The command's few seconds and the grace, nothing like the minute of its limit.
    EXPECT_LT(ending.elapsed(), 30000);
}

struct Failure {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* Name;
    const char* Command;
    const char* Reported;
};

class AlarmCommandFailureTest : public AlarmCommandTest,
                                public ::testing::WithParamInterface<Failure> {};

TEST_P(AlarmCommandFailureTest, IsReportedAndNeverHoldsUpRecording) {
    engine->AlarmCommand().SetKillAfter(300, 300);
    Alarm(QString::fromUtf8(GetParam().Command));
    engine->ChangeState(TRecordCommand::rcStart);
    Wait(60);
    // Straight on, while the command starts, runs or hangs.
    Receive("line");
    // Read without waiting: the line must be in the log already, whatever the command is doing.
    EXPECT_EQ(ReadFile(DefaultLog("20040305")), "line\r\n");

    // The silence starts the command once and the received line, ending the alarm, starts it
    // again, so each fault is reported twice.
    ASSERT_TRUE(WaitUntil([this] { return view.CommandFailures.size() == 2; }))
        << "the alarm's and its end's";
    for (const QString& failure : view.CommandFailures) {
        EXPECT_TRUE(failure.contains(QString::fromUtf8(GetParam().Reported)))
            << failure.toStdString();
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Команда сигнала \"")))
            << failure.toStdString();
    }
    EXPECT_TRUE(Finished());
    EXPECT_EQ(engine->State(), TRecordState::rsStarted);
}

// DoesNotSplit leaves its quote open. In Crash, $$ is the shell's own process number, so it kills
// itself. Hangs uses exec so that the sleep takes the shell's place, and its 30 seconds far
// outlast the 300 ms limit.
INSTANTIATE_TEST_SUITE_P(
    Each, AlarmCommandFailureTest,
    ::testing::Values(Failure{"Missing", "/nonexistent/page-me", "не запускается"},
                      Failure{"NonZeroExit", "/bin/sh -c \"exit 3\"", "завершилась с кодом 3"},
                      Failure{"DoesNotSplit", "/bin/sh -c 'exit 3", "не делится на слова"},
                      Failure{"Crash", "/bin/sh -c \"kill -9 $$\"", "завершилась аварийно"},
                      Failure{"Hangs", "/bin/sh -c \"exec sleep 30\"",
                              "не завершилась за 0.3 с и остановлена"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ostrel::test
