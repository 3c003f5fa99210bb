// The manual page against the program's own help: every option and every exit status the
// help lists has its entry.

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Runs the built program with --help and takes its standard output as the list of what must be
// documented, then looks for each item in the troff source of the page. Section() narrows the page
// first, so a name mentioned under another heading does not count. The check goes one way: an
// entry the help lacks passes unnoticed.
QString Help() {
    QProcess program;
    program.start(QStringLiteral(OSTREL_BINARY), {QStringLiteral("--help")});
    EXPECT_TRUE(program.waitForFinished(Patience()));
    return QString::fromLocal8Bit(program.readAllStandardOutput());
}

// The text of section `name` of the page, up to the next one.
QString Section(const QString& page, const QString& name) {
    // The newline makes the whole heading match; an absent section gives an empty string, in which
    // no entry is found.
    const qsizetype start = page.indexOf(QStringLiteral(".SH ") + name + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

TEST(ManPageTest, NamesEveryOptionAndExitStatusOfTheHelp) {
    const QString help = Help();
    const QString page = QString::fromUtf8(ReadFile(QStringLiteral(OSTREL_MAN_PAGE)));
    ASSERT_FALSE(page.isEmpty());

    const QString options = Section(page, QStringLiteral("OPTIONS"));
    // A line "  -h, --help" fills groups 1 and 2, a line "  --help" only group 3; groups left
    // empty are skipped below.
    const QRegularExpression option(QStringLiteral("^  (-\\w), (--[\\w-]+)|^  (--[\\w-]+)"),
                                    QRegularExpression::MultilineOption);
    int optionCount = 0;
    for (const QRegularExpressionMatch& match : option.globalMatch(help)) {
        for (int group = 1; group <= 3; ++group) {
            QString name = match.captured(group);
            if (name.isEmpty())
                continue;
            ++optionCount;
            SCOPED_TRACE(name.toStdString());
            // troff writes each '-' of an option as "\-" after a font request.
            name.replace(u'-', QStringLiteral("\\-"));
            // The name must end at a blank, a quote or the line end, so a longer option that
            // merely begins with it does not count.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.(B|BI|BR) (.*[ \"])?") +
                                               QRegularExpression::escape(name) +
                                               QStringLiteral("([ \"]|$)"),
                                           QRegularExpression::MultilineOption)
                            .match(options)
                            .hasMatch());
        }
    }
    // Counts names, not lines, and keeps the loop from passing by matching nothing.
    EXPECT_GE(optionCount, 5) << help.toStdString();

    const QString statuses = Section(page, QStringLiteral("EXIT STATUS"));
    const QRegularExpression status(QStringLiteral("^  (\\d)  "),
                                    QRegularExpression::MultilineOption);
    int statusCount = 0;
    for (const QRegularExpressionMatch& match : status.globalMatch(help)) {
        ++statusCount;
        SCOPED_TRACE(match.captured(1).toStdString());
        EXPECT_TRUE(statuses.contains(QStringLiteral("\n.TP\n.B ") + match.captured(1) + u'\n'));
    }
    EXPECT_GE(statusCount, 5) << help.toStdString();
}

} // namespace
} // namespace ostrel::test
