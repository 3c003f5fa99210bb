/*
 * Records the same short session twice, once in the environment of an English user and once in one
 * that names no language, and compares what the runs say with what they store. RecordIn plays the
 * session: a line, a silence long enough to be reported, a second line and a stop. It waits for
 * the reports in the expected language, so one in another language shows as a failed wait. The
 * test then wants no Cyrillic in the English run's reports, while both logs must be the same apart
 * from their moments, with the event lines in Russian.
 */
#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/code_page.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {
namespace {

// What a user of the language sees and says in a run.
struct Language {
    const char* Name;
    QStringList Environment;
    QByteArray Started;
    // Cut after the tens of the minutes, because the fast clock may have moved on from 10:15.
    // Anything up to 10:19:59 fits, which is 300 seconds or ten real ones.
    QByteArray Silent;
    const char* DataBack; // the silence's whole minutes caught
    QByteArray Stopped;
    QByteArray Summary;
};

// LC_ALL and LC_MESSAGES are emptied because they would outrank LANG, and the machine running the
// test may have them set.
const Language English{"English",
                       {QStringLiteral("LC_ALL="), QStringLiteral("LC_MESSAGES="),
                        QStringLiteral("LANGUAGE=en"), QStringLiteral("LANG=en_US.UTF-8")},
                       "Ostrel: Recording started: ",
                       "Ostrel: No data since 22.12.2026 10:1",
                       "Ostrel: Data is coming in again, the silence lasted (\\d+) min \\d+ s\n",
                       "Ostrel: Recording stopped\n",
                       "Ostrel: Summary: Today - bytes: "};

// Nothing here asks for Russian: it is what the program speaks when the environment names no
// language.
const Language Russian{"Russian",
                       {QStringLiteral("LC_ALL="), QStringLiteral("LC_MESSAGES="),
                        QStringLiteral("LANGUAGE="), QStringLiteral("LANG=C")},
                       "Ostrel: Процесс запущен: ",
                       "Ostrel: Нет данных с 22.12.2026 10:1",
                       "Ostrel: Данные снова поступают, тишина длилась (\\d+) мин \\d+ с\n",
                       "Ostrel: Процесс остановлен\n",
                       "Ostrel: Итоги: Сегодня - байт: "};

// Filled after the process has ended, so the reports and the log include the lines of the stop.
struct Recorded {
    QByteArray Errors;
    QByteArray Log;
    QString Device;
    SilenceMinutes Silence;
};

// The event lines carry the moments they were written and the silence's length: the same
// run at another moment. The log's code page keeps digits as they are in ASCII.
QByteArray WithoutMoments(const QByteArray& log) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    QByteArrayList lines = log.split('\n');
    for (QByteArray& line : lines) {
        // Only event lines are masked; the recorded lines must be equal byte for byte.
        if (!line.startsWith("--- "))
            continue;
        QByteArray masked;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!digit(line[i]))
                masked += line[i];
            else if (i == 0 || !digit(line[i - 1]))
                masked += '#';
        }
        line = masked;
    }
    return lines.join('\n');
}

bool SaysAnyRussian(const QByteArray& text) {
    const QString decoded = QString::fromUtf8(text);
    // The bounds are those of Unicode's Cyrillic block, so one such letter is enough. Empty text
    // gives false.
    return std::any_of(decoded.begin(), decoded.end(),
                       [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4FF; });
}

class LanguageRunTest : public HeadlessRunTest {
protected:
    // A line, a minute of silence (two seconds on the fast clock) and a line after it; the
    // minutes the silence can have lasted on a busy machine, from the test's own clock.
    Recorded RecordIn(const Language& language, const char* folder) {
        SCOPED_TRACE(language.Name);
        PseudoTerminal terminal;
        EXPECT_TRUE(terminal.IsOpen());
        HeadlessRecorder recorder(Folder(folder));
        recorder.Set("Devices", "COM1", terminal.SlavePath());
        // One minute on a clock running thirty times as fast is two real seconds.
        recorder.Set("Signals", "edtSilenceMinutes_Text", QStringLiteral("1"));
        recorder.Set("Signals", "cbxLogEvents_Checked", QStringLiteral("1"));
        recorder.StartAt("2026-12-22 10:15:00", 30, language.Environment);
        const QString log = recorder.Log(QDate(2026, 12, 22));
        EXPECT_TRUE(recorder.Reported(language.Started)) << recorder.ErrorText().toStdString();
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(terminal.Write("first\r\n"));
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).contains("first\r\n"); }));
        // Taken only once the line is in the log, so the line arrived between the clock's start
        // and this moment.
        const qint64 firstSeen = clock.elapsed();
        // The second line may be sent only after this report; sent earlier it would end the
        // silence before it was noticed.
        EXPECT_TRUE(recorder.Reported(language.Silent)) << recorder.ErrorText().toStdString();
        const qint64 secondSent = clock.elapsed();
        EXPECT_TRUE(terminal.Write("second\r\n"));
        const QRegularExpressionMatch back =
            recorder.Reported(QRegularExpression(QString::fromUtf8(language.DataBack)));
        // The shortest possible silence runs from firstSeen to secondSent, the longest from 0 to
        // the reading taken here. With 100, 2600 and 2900 ms that is 2.5 to 2.9 real seconds, or
        // 75 to 87 on the fast clock: one whole minute. A slow machine widens the bounds instead
        // of failing the test.
        const SilenceMinutes silence(30, 0, firstSeen, secondSent, clock.elapsed());
        EXPECT_TRUE(back.hasMatch() && silence.Holds(back.captured(1).toLongLong()))
            << silence.Least << ".." << silence.Most
            << " min: " << recorder.ErrorText().toStdString();
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).contains("second\r\n"); }));
        EXPECT_TRUE(recorder.Terminate());
        EXPECT_EQ(recorder.ExitCode(), 0) << recorder.ErrorText().toStdString();
        // Looked for after the end of the process, when its last lines must be there.
        for (const QByteArray& said : {language.Stopped, language.Summary})
            EXPECT_TRUE(recorder.Errors().contains(said)) << recorder.ErrorText().toStdString();
        return {recorder.Errors(), ReadFile(log), terminal.SlavePath(), silence};
    }
};

// The reports follow the user's language; what is stored never does.
TEST_F(LanguageRunTest, ReportsInTheUsersLanguageAndLogsTheSameBytes) {
    if (FakeClockLibrary().isEmpty())
        GTEST_SKIP() << "libfaketime is not installed";
    const Recorded english = RecordIn(English, "en");
    const Recorded russian = RecordIn(Russian, "ru");
    EXPECT_FALSE(SaysAnyRussian(english.Errors)) << english.Errors.toStdString();

    EXPECT_EQ(WithoutMoments(english.Log), WithoutMoments(russian.Log));
    // Has no capturing group of its own, because it is put in ahead of the minutes: a group here
    // would move them away from captured(1).
    const QString at = QStringLiteral("--- 22\\.12\\.2026 10:1\\d:\\d\\d Ostrel: ");
    // Anchored at both ends, so the log may hold these lines and nothing else. The device's path
    // is escaped, so that its characters are not read as a pattern.
    const QRegularExpression expected(
        QStringLiteral("^%1запись начата, порт %2 ---\r\n"
                       "first\r\n"
                       "%1нет данных с 22\\.12\\.2026 10:1\\d:\\d\\d ---\r\n"
                       "%1данные снова поступают, тишина длилась (\\d+) мин \\d+ с ---\r\n"
                       "second\r\n"
                       "%1запись остановлена ---\r\n$")
            .arg(at, QRegularExpression::escape(english.Device)));
    // The log is stored in Windows-1251, so it has to be decoded before its Russian words can
    // match.
    const QString logged = DecodeCp1251(english.Log);
    EXPECT_TRUE(expected.match(logged).hasMatch()) << logged.toStdString();
    // The length stored in the log is held against the same bounds as the reported one.
    EXPECT_TRUE(english.Silence.Holds(expected.match(logged).captured(1).toLongLong()))
        << logged.toStdString();
}

} // namespace
} // namespace ostrel::test
