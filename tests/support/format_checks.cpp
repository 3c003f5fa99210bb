/*
 * Runs outside checkers on a file and hands back exit code and output together. The named checks
 * only choose a tool and its arguments, while RunIfInstalled does the search, the run and the
 * wait.
 */
#include "format_checks.h"

#include "support/wait.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace ostrel::test {

std::optional<ToolRun> RunIfInstalled(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    // Errors join standard output, so the one readAll below returns both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(Patience()))
        return ToolRun{-1, QStringLiteral("timed out")};
    // A tool that crashed has no exit code worth reading, so it counts as -1 like one that did not
    // finish.
    return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   QString::fromUtf8(process.readAll())};
}

std::optional<ToolRun> VerifyUnit(const QString& path) {
    return RunIfInstalled(QStringLiteral("systemd-analyze"),
                          {QStringLiteral("verify"), QStringLiteral("--man=no"),
                           QStringLiteral("--generators=no"), path});
}

std::optional<ToolRun> ValidateDesktopEntry(const QString& path) {
    return RunIfInstalled(QStringLiteral("desktop-file-validate"), {path});
}

} // namespace ostrel::test
