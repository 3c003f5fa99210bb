/*
 * Runs the headless recorder on a pseudo-terminal under a sped-up clock and checks the silence
 * alarm from outside: by its error output, its log and what the alarm command leaves in files.
 * Each test writes the settings first, starts the program at a fixed time, waits for the report of
 * the start, lets the line fall silent and ends the program. The command is either a script that
 * records its arguments or one that refuses to end. Without libfaketime the tests are skipped.
 */
#include "support/headless_run.h"
#include "support/process_ends.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/code_page.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using AlarmRunTest = HeadlessRunTest;

// The real headless program on a pseudo-terminal with the alarm, its command and the event
// lines on, the clock thirty times as fast: a minute of silence takes two seconds.
TEST_F(AlarmRunTest, TheSilentLineIsSaidRunMarkedAndEndedByData) {
    if (FakeClockLibrary().isEmpty())
        GTEST_SKIP() << "libfaketime is not installed";
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    HeadlessRecorder recorder(Folder("alarm"));
    const QString calls = dir.File(QStringLiteral("calls"));
    // The blank in the name is deliberate: unless the quotes in the setting are honoured, the
    // command would split into "page" and "me" and not be found.
    const QString script = dir.File(QStringLiteral("page me"));
    // The first argument names the output file and is shifted away; the others are written with a
    // bar after each, and a newline ends the call. One call is thus one line, and an empty
    // argument shows as two bars in a row.
    WriteFile(script, "#!/bin/sh\nout=\"$1\"; shift\nprintf '%s|' \"$@\" >> \"$out\"\n"
                      "printf '\\n' >> \"$out\"\n");
    // The script is started as a program itself, so it needs the owner's execute permission.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    recorder.Set("Signals", "edtSilenceMinutes_Text", QStringLiteral("1"));
    recorder.Set("Signals", "edtAlarmCommand_Text",
                 QStringLiteral("\"%1\" \"%2\"").arg(script, calls));
    recorder.Set("Signals", "cbxLogEvents_Checked", QStringLiteral("1"));
    recorder.StartAt("2026-12-22 10:15:00", 30);
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.ErrorText().toStdString();
    const QString log = recorder.Log(QDate(2026, 12, 22));

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(terminal.Write("first\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).contains("first\r\n"); }));
    // Taken once the log holds the data, so the silence began no later than this.
    const qint64 firstSeen = clock.elapsed();
    // The last digit of the minute is left open, as the exact moment depends on the machine's
    // speed. From 10:15 to 10:20 there are five minutes of the fast clock, which are ten real
    // seconds.
    ASSERT_TRUE(recorder.Reported("Нет данных с 22.12.2026 10:1"))
        << recorder.ErrorText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(calls).startsWith("silent|2026-12-22T10:1"); }))
        << ReadFile(calls).toStdString();
    // Taken before the write, so the silence cannot have ended earlier than this.
    const qint64 secondSent = clock.elapsed();
    ASSERT_TRUE(terminal.Write("second\r\n"));
    const QRegularExpressionMatch back = recorder.Reported(QRegularExpression(
        QStringLiteral("Данные снова поступают, тишина длилась (\\d+) мин \\d+ с\n")));
    ASSERT_TRUE(back.hasMatch()) << recorder.ErrorText().toStdString();
    // The silence lies between secondSent - firstSeen and the whole time since the clock started,
    // both times thirty. With 100 ms and 2500 ms the lower bound is 2400 ms, or 72 s on the
    // program's clock, which is told as 1 min.
    const SilenceMinutes silence(30, 0, firstSeen, secondSent, clock.elapsed());
    EXPECT_TRUE(silence.Holds(back.captured(1).toLongLong()))
        << silence.Least << ".." << silence.Most << " min: " << recorder.ErrorText().toStdString();
    // Waiting for this call before the program is ended shows that the data caused it, not the
    // stop. The leading newline makes it a later line than the "silent" one.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(calls).contains("\ndata|"); }));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0) << recorder.ErrorText().toStdString();
    // One silence is reported once, however long it lasts.
    EXPECT_EQ(recorder.ErrorText().count(QStringLiteral("Нет данных")), 1)
        << recorder.ErrorText().toStdString();

    // Already a regular expression, with its dots escaped; it goes in four times as %1 below. The
    // device path is plain text and is escaped when it is filled in.
    const QString at = QStringLiteral("--- 22\\.12\\.2026 10:\\d\\d:\\d\\d Ostrel: ");
    const QRegularExpression expected(
        QStringLiteral("^%1запись начата, порт %2 ---\r\n"
                       "first\r\n"
                       "%1нет данных с 22\\.12\\.2026 10:1\\d:\\d\\d ---\r\n"
                       "%1данные снова поступают, тишина длилась (\\d+) мин \\d+ с ---\r\n"
                       "second\r\n"
                       "%1запись остановлена ---\r\n$")
            .arg(at, QRegularExpression::escape(terminal.SlavePath())));
    // The log is stored in code page 1251, so it is decoded before the Cyrillic text is matched.
    const QString logged = DecodeCp1251(ReadFile(log));
    EXPECT_TRUE(expected.match(logged).hasMatch()) << logged.toStdString();
    // The log's own figure is held to the same bounds as the one on the error output.
    EXPECT_TRUE(silence.Holds(expected.match(logged).captured(1).toLongLong()))
        << logged.toStdString();
    // The "silent" call carries one time and the "data" call two. The anchors at both ends rule
    // out a further call, such as one at the stop.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^silent\\|2026-12-22T10:1\\d:\\d\\d\\|\n"
                                                  "data\\|2026-12-22T10:1\\d:\\d\\d\\|"
                                                  "2026-12-22T10:1\\d:\\d\\d\\|\n$"))
                    .match(QString::fromUtf8(ReadFile(calls)))
                    .hasMatch())
        << ReadFile(calls).toStdString();
}

// A command that ignores the request to end and waits on children that ignore it too, as a
// hung `curl` under a script would, still runs when the program is asked to end.
TEST_F(AlarmRunTest, NothingTheCommandStartedOutlivesTheProgram) {
    if (FakeClockLibrary().isEmpty())
        GTEST_SKIP() << "libfaketime is not installed";
    // As the reaper, the test process inherits processes whose parent has ended, so it can still
    // follow the command's children after the program is gone.
    if (!AdoptOrphans())
        GTEST_SKIP() << "cannot become the reaper of the command's orphans";
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    HeadlessRecorder recorder(Folder("ending"));
    recorder.Set("Devices", "COM1", terminal.SlavePath());
    recorder.Set("Signals", "edtSilenceMinutes_Text", QStringLiteral("1"));
    recorder.Set("Signals", "edtAlarmCommand_Text", StubbornCommand(dir));
    recorder.StartAt("2026-12-22 10:15:00", 30);
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.ErrorText().toStdString();
    // The program may be ended only once the command is known to run; otherwise there would be
    // nothing to outlive it and the test would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(dir.File(QStringLiteral("group"))).isEmpty(); }))
        << recorder.ErrorText().toStdString();
    ASSERT_TRUE(recorder.Terminate()) << recorder.ErrorText().toStdString();

    const StubbornRuns runs = StubbornRunsIn(dir);
    // Two children are expected for each group. A child missing from the record would go unnoticed
    // by the check below, so the counts are compared first.
    ASSERT_EQ(runs.Children.size(), 2 * runs.Groups.size());
    EXPECT_TRUE(AllEnded(runs));
}

// The command's words as a shell takes them apart, each quoted part whole and nothing
// expanded; one that does not split is said when the settings are read and at the alarm.
TEST_F(AlarmRunTest, TheCommandsWordsAreTheShellsAndOneThatDoesNotSplitIsSaid) {
    if (FakeClockLibrary().isEmpty())
        GTEST_SKIP() << "libfaketime is not installed";
    const QString calls = dir.File(QStringLiteral("calls"));
    const QString script = dir.File(QStringLiteral("page me"));
    WriteFile(script, "#!/bin/sh\nout=\"$1\"; shift\nprintf '%s|' \"$@\" >> \"$out\"\n"
                      "printf '\\n' >> \"$out\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first line has one word for each rule: single quotes, double quotes with escaped quotes
    // inside, a blank after a backslash, a dollar sign and a star left alone, and an empty word.
    // The second opens a single quote before the output file and never closes it.
    const QString lines[] = {
        QStringLiteral("'%1' \"%2\" 'two words' \"say \\\"hi\\\"\" back\\ slash '$HOME' * ''")
            .arg(script, calls),
        QStringLiteral("'%1' '%2").arg(script, calls),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.IsOpen());
        // The lines are told apart by address, which works because the loop takes them by
        // reference; a copy would never match.
        HeadlessRecorder recorder(Folder(&line == &lines[0] ? "splits" : "unclosed"));
        recorder.Set("Devices", "COM1", terminal.SlavePath());
        recorder.Set("Signals", "edtSilenceMinutes_Text", QStringLiteral("1"));
        recorder.Set("Signals", "edtAlarmCommand_Text", line);
        recorder.StartAt("2026-12-22 10:15:00", 30);
        ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.ErrorText().toStdString();
        // The alarm itself is reported for both lines, whether or not its command can be run.
        ASSERT_TRUE(recorder.Reported("Нет данных с 22.12.2026 10:1"))
            << recorder.ErrorText().toStdString();
        if (&line == &lines[0]) {
            // The script writes the newline last, so the line is complete once it is there.
            ASSERT_TRUE(WaitUntil([&] { return ReadFile(calls).contains("\n"); }))
                << recorder.ErrorText().toStdString();
            // The configured arguments come first and the program's own follow them. The two bars
            // before "silent" are the empty word, which must not be dropped.
            EXPECT_TRUE(ReadFile(calls).startsWith(
                "two words|say \"hi\"|back slash|$HOME|*||silent|2026-12-22T10:1"))
                << ReadFile(calls).toStdString();
        } else {
            // The mistake is said when the settings are read, before the start is reported, so the
            // text gathered up to the alarm already holds it.
            const QString said = recorder.ErrorText();
            EXPECT_TRUE(
                said.contains(QStringLiteral("[Signals] edtAlarmCommand_Text=%1 — не "
                                             "делится на слова: одинарная кавычка не "
                                             "закрыта; команда сигнала не будет запускаться")
                                  .arg(line)))
                << said.toStdString();
            ASSERT_TRUE(recorder.Reported(
                QStringLiteral("Команда сигнала \"%1\" не делится на слова (одинарная кавычка не "
                               "закрыта) и не запущена")
                    .arg(line)
                    .toUtf8()))
                << recorder.ErrorText().toStdString();
        }
        ASSERT_TRUE(recorder.Terminate());
        // A command that does not split is reported but does not make the run a failure.
        EXPECT_EQ(recorder.ExitCode(), 0) << recorder.ErrorText().toStdString();
    }
    // The alarm's end at the stop runs it once more; the command that does not split never.
    for (const QByteArray& call : ReadFile(calls).split('\n'))
        EXPECT_TRUE(call.isEmpty() || call.startsWith("two words|say \"hi\"|back slash|$HOME|*||"))
            << ReadFile(calls).toStdString();
}

} // namespace
} // namespace ostrel::test
