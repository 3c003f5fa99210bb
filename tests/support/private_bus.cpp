/*
 * Starts a dbus-daemon on a configuration written into a scratch folder and learns its address
 * from the line it prints. The constructor blocks until that line is there, the daemon has ended
 * or patience runs out, and leaves either an address or a problem behind.
 */
#include "private_bus.h"

#include "support/wait.h"

#include <QElapsedTimer>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace ostrel::test {

PrivateBus::PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        FProblem = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    const QString config = FDir.File(QStringLiteral("bus.conf"));
    WriteFile(config, QStringLiteral("<busconfig><type>session</type>"
                                     "<listen>unix:dir=%1</listen>"
                                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow user=\"*\"/><allow send_destination=\"*\"/>"
                                     "<allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                     "</policy></busconfig>")
                          .arg(FDir.Path())
                          .toUtf8());
    FDaemon.setProgram(daemon);
    // The socket gets its name from the daemon, so the printed address is the one way to learn it.
    // Without forking, the process started here stays the daemon itself, which Pause() and the
    // death signal rely on.
    FDaemon.setArguments({QStringLiteral("--config-file=") + config,
                          QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    FDaemon.setStandardErrorFile(QProcess::nullDevice());
    // A test that aborts must not leave its daemon behind, even a stopped one.
    FDaemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FDaemon.start();
    QElapsedTimer waited;
    waited.start();
    // Waiting for a complete line keeps half an address from being taken. The short waits let the
    // loop notice the time limit.
    while (!FDaemon.canReadLine() && FDaemon.state() != QProcess::NotRunning &&
           waited.elapsed() < Patience())
        FDaemon.waitForReadyRead(100);
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
    if (FAddress.isEmpty())
        FProblem = QStringLiteral("dbus-daemon did not start: ") + FDaemon.errorString();
}

PrivateBus::~PrivateBus() {
    // A stopped daemon would never act on the request to end.
    Pause(false);
    FDaemon.terminate();
    if (!FDaemon.waitForFinished(Patience()))
        FDaemon.kill();
}

void PrivateBus::Pause(bool paused) const {
    // Without a running process the id is 0, and the signal would go to the test's own process
    // group.
    if (FDaemon.state() == QProcess::Running)
        ::kill(pid_t(FDaemon.processId()), paused ? SIGSTOP : SIGCONT);
}

} // namespace ostrel::test
