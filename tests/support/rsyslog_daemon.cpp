/*
 * Writes a main configuration that includes the test's drop-in, has rsyslogd validate it and then
 * runs the daemon on it in the foreground. The constructor lays down the files that Start() uses.
 * Whatever the check and the daemon complain about gathers in FErrors, for use in failure
 * messages.
 */
#include "rsyslog_daemon.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QStandardPaths>

#include <csignal>

namespace ostrel::test {

namespace {

// Lines rsyslogd prints on every check of a configuration; anything else is a complaint.
bool IsCheckBanner(const QByteArray& line) {
    // The empty case covers the piece that split() leaves after the last newline.
    return line.isEmpty() || line.startsWith("rsyslogd: version ") ||
           line.startsWith("rsyslogd: End of config validation run.");
}

} // namespace

QString RsyslogBinary() {
    // With folders given, the search leaves PATH alone, so a user whose PATH lacks the sbin
    // folders still finds the daemon.
    return QStandardPaths::findExecutable(QStringLiteral("rsyslogd"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

RsyslogDaemon::RsyslogDaemon(QString folder, const QByteArray& dropIn)
    : FFolder(std::move(folder)) {
    // The folder has to exist before the files go in, and it is also the daemon's work directory.
    QDir().mkpath(FFolder);
    const QString dropInFile = FFolder + QStringLiteral("/drop-in.conf");
    WriteFile(dropInFile, dropIn);
    // What Debian's /etc/rsyslog.conf gives a drop-in: a work folder, then the include.
    WriteFile(FFolder + QStringLiteral("/rsyslog.conf"),
              "global(workDirectory=\"" + QFile::encodeName(FFolder) + "\")\n" + "include(file=\"" +
                  QFile::encodeName(dropInFile) + "\")\n");
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
}

RsyslogDaemon::~RsyslogDaemon() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished();
    }
}

bool RsyslogDaemon::Start() {
    const QString config = FFolder + QStringLiteral("/rsyslog.conf");
    QProcess check;
    check.start(RsyslogBinary(), {QStringLiteral("-N1"), QStringLiteral("-f"), config});
    check.waitForFinished(Patience());
    const QByteArray said = check.readAllStandardError() + check.readAllStandardOutput();
    FErrors += said;
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        return false;
    // The exit code alone does not decide: one line beyond the banner, such as a warning, is
    // enough to refuse the configuration.
    for (const QByteArray& line : said.split('\n'))
        if (!IsCheckBanner(line))
            return false;

    // In the foreground the daemon keeps the process id that Stop() signals. Success here means
    // that the process was launched, not that its inputs are ready yet.
    FProcess.start(RsyslogBinary(), {QStringLiteral("-n"), QStringLiteral("-f"), config,
                                     QStringLiteral("-i"), FFolder + QStringLiteral("/pid")});
    return FProcess.waitForStarted();
}

bool RsyslogDaemon::Stop() {
    if (!Running())
        return false; // a process id of 0 would signal our whole process group
    ::kill(pid_t(FProcess.processId()), SIGTERM);
    const bool ended = FProcess.waitForFinished(Patience());
    FErrors += FProcess.readAllStandardError();
    return ended && FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
}

bool RsyslogDaemon::Kill() {
    if (!Running())
        return false;
    FProcess.kill();
    const bool ended = FProcess.waitForFinished(Patience());
    FErrors += FProcess.readAllStandardError();
    // The exit status is left out because a killed process never counts as a normal exit.
    return ended;
}

QByteArray RsyslogDaemon::Errors() {
    // Reading empties the process's buffer, so the text is added to what came before, and repeated
    // calls return all of it.
    FErrors += FProcess.readAllStandardError();
    return FErrors;
}

} // namespace ostrel::test
