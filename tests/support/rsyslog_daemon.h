#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace ostrel::test {

// Debian's rsyslogd; empty where it is not installed.
QString RsyslogBinary();

// One rsyslogd in the foreground on a drop-in configuration, with its work folder, main
// configuration and pid file in `folder`: it never reads /etc or meets the system's copy.
class RsyslogDaemon {
public:
    RsyslogDaemon(QString folder, const QByteArray& dropIn);
    ~RsyslogDaemon();
    RsyslogDaemon(const RsyslogDaemon&) = delete;
    RsyslogDaemon& operator=(const RsyslogDaemon&) = delete;

    // rsyslogd's own check of the configuration first: an error or a warning fails it.
    bool Start();
    // SIGTERM, then a normal end.
    bool Stop();
    // SIGKILL, as a crash or a power cut would end it: nothing is saved.
    bool Kill();
    bool Running() const { return FProcess.state() == QProcess::Running; }
    // What rsyslogd said on standard error, for failure messages.
    QByteArray Errors();

private:
    QString FFolder;
    QProcess FProcess;
    QByteArray FErrors;
};

} // namespace ostrel::test
