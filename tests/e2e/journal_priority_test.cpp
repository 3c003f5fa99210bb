// Headless's lines as the journal files them: with standard error connected to the journal
// (JOURNAL_STREAM names that very file), each line starts with its priority; on anything else,
// none does.

#include "ports/port_open_failure.h"
#include "support/headless_run.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace ostrel::test {
namespace {

using JournalPriorityTest = HeadlessRunTest;

// "device:inode" of the file, as the service manager sets JOURNAL_STREAM.
QString DeviceAndInode(const QString& file) {
    // The file must exist already: if stat fails the result is empty, and JOURNAL_STREAM would
    // then name no file. The test therefore creates its files before asking.
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(qulonglong(info.st_dev)).arg(qulonglong(info.st_ino));
}

// Only Journal names the file that standard error really goes to. AnotherFile shows that a
// variable which is merely set must not turn the priorities on.
enum class Stream { Journal, Unset, AnotherFile };

struct StreamCase {
    const char* Name;
    Stream Kind;
};

// Every line of `errors`, which must be one at least.
QStringList Lines(const QByteArray& errors) {
    // The final line break leaves an empty last part, which is dropped: "a\nb\n" gives "a" and
    // "b". Empty input gives an empty list, which the caller has to check for, since a loop over
    // it would pass without testing anything.
    QStringList lines = QString::fromUtf8(errors).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

TEST_F(JournalPriorityTest, EachLineCarriesItsPriorityOnlyWhenStandardErrorIsTheJournal) {
    const StreamCase cases[] = {
        {"the journal", Stream::Journal},
        {"no JOURNAL_STREAM", Stream::Unset},
        {"JOURNAL_STREAM of another file", Stream::AnotherFile},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Folder(c.Name);
        const QString errors = folder + QStringLiteral("/stderr.txt");
        const QString other = folder + QStringLiteral("/other.txt");
        WriteFile(errors, "");
        WriteFile(other, "");
        QStringList environment;
        if (c.Kind == Stream::Journal)
            environment << QStringLiteral("JOURNAL_STREAM=") + DeviceAndInode(errors);
        else if (c.Kind == Stream::AnotherFile)
            environment << QStringLiteral("JOURNAL_STREAM=") + DeviceAndInode(other);
        else
            environment << QStringLiteral("JOURNAL_STREAM=");

        // A run that warns (a setting it cannot take, metrics it cannot write, the port
        // lost) and says what it does; then one whose start fails.
        PseudoTerminal terminal;
        HeadlessRecorder recorder(folder);
        recorder.Set("Devices", "COM1", terminal.SlavePath());
        // Not a number, so the recorder has to warn about the setting, yet it must still start.
        recorder.Set("Port", "cmbStopBits_ItemIndex", QStringLiteral("one"));
        recorder.AddArguments(
            {QStringLiteral("--metrics"), folder + QStringLiteral("/missing/x.prom")});
        // This must be the very file whose device and inode were taken above; one created anew
        // would have another inode.
        recorder.StandardErrorTo(errors);
        recorder.Start(environment);
        ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().toStdString();
        ASSERT_TRUE(terminal.Write("a line\r\n"));
        // The line has to be in the log before the terminal closes, so that the loss of the port
        // comes after a recording that worked.
        ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == "a line\r\n"; }));
        terminal.Close();
        ASSERT_TRUE(recorder.Reported("Нет связи с портом")) << recorder.Errors().toStdString();
        ASSERT_TRUE(recorder.Terminate());
        EXPECT_EQ(recorder.ExitCode(), 0) << recorder.Errors().toStdString();

        const QString capture = folder + QStringLiteral("/capture.txt");
        WriteFile(capture, "not a port");
        // A folder of its own keeps the failing run's settings apart from the first run's. The
        // joined name is a temporary that lives until the end of this statement, long enough for
        // the call.
        HeadlessRecorder failing(Folder((std::string(c.Name) + " failing").c_str()));
        const QString failingErrors = folder + QStringLiteral("/failing.txt");
        WriteFile(failingErrors, "");
        failing.Set("Devices", "COM1", capture);
        failing.StandardErrorTo(failingErrors);
        QStringList failingEnvironment = environment;
        // This run writes to another file, so the journal case needs that file's numbers; the
        // first run's would make it the "another file" case. The other two cases can keep their
        // environment.
        if (c.Kind == Stream::Journal)
            failingEnvironment = {QStringLiteral("JOURNAL_STREAM=") +
                                  DeviceAndInode(failingErrors)};
        failing.Start(failingEnvironment);
        ASSERT_TRUE(failing.Finished());
        EXPECT_EQ(failing.ExitCode(), 1) << failing.Errors().toStdString();

        // Both processes have ended, so the two outputs are complete, and one pass checks the
        // lines of the good run and of the failed one.
        const QByteArray all = recorder.Errors() + failing.Errors();
        const QStringList lines = Lines(all);
        ASSERT_FALSE(lines.isEmpty());
        if (c.Kind != Stream::Journal) {
            for (const QString& line : lines)
                EXPECT_FALSE(line.startsWith(u'<')) << line.toStdString();
            // The line breaks around the text show that the line starts with the program's name,
            // with nothing before it.
            EXPECT_TRUE(all.contains("\nOstrel: Процесс остановлен\n")) << all.toStdString();
            continue;
        }
        // Made once for all rounds. It wants one digit in angle brackets at the very start:
        // "<4>Ostrel" fits, "Ostrel <4>" does not.
        static const QRegularExpression prefixed(QStringLiteral("^<[2-7]>"));
        for (const QString& line : lines)
            EXPECT_TRUE(prefixed.match(line).hasMatch()) << line.toStdString();
        // In the journal's levels 3 is an error, 4 a warning and 6 information: the failed start
        // is an error, what the run could work around is a warning, and its ordinary course is
        // information. Of the failure's text only the first line is taken, because the output has
        // been split into lines.
        const struct {
            const char* Priority;
            QString Text;
        } expected[] = {
            {"<4>", QStringLiteral("cmbStopBits_ItemIndex")},
            {"<4>", QStringLiteral("не удаётся записать метрики в ")},
            {"<6>", QStringLiteral("Процесс запущен: ") + terminal.SlavePath()},
            {"<4>", QStringLiteral("Нет связи с портом, переподключение")},
            {"<6>", QStringLiteral("Процесс остановлен")},
            {"<6>", QStringLiteral("Итоги: ")},
            {"<3>", PortOpenFailureText(capture, ENOTTY).section(u'\n', 0, 0)},
        };
        for (const auto& line : expected) {
            // Finds the first line with the text, so a later line with the same words is covered
            // only by the general pattern above.
            const auto found = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                return l.contains(line.Text);
            });
            ASSERT_NE(found, lines.end()) << line.Text.toStdString() << "\n" << all.toStdString();
            // A report of several lines has its priority on each.
            EXPECT_TRUE(found->startsWith(QString::fromLatin1(line.Priority)))
                << found->toStdString();
        }
    }
}

} // namespace
} // namespace ostrel::test
