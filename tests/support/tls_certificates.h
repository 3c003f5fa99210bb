#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel::test {

// Debian's certtool (package gnutls-bin); empty where it is not installed.
QString CertificateTool();

// Whether rsyslog's TLS driver is installed (Debian package rsyslog-gnutls).
bool RsyslogHasTls();

struct Certificate {
    QString File; // PEM
    QString Key;  // PEM, 0600
    bool Made() const { return !File.isEmpty(); }
};

// A small certificate authority in a folder of the test's, made as the README tells an admin
// to make one: certtool, a template per certificate.
class CertificateAuthority {
public:
    explicit CertificateAuthority(QString folder);

    bool Made() const { return FOwn.Made(); }
    QString File() const { return FOwn.File; }
    // A certificate for `name` (subject CN and DNS name), signed by this authority; an empty
    // one when certtool failed.
    Certificate Issue(const QString& name) const;

private:
    QString FFolder;
    Certificate FOwn;
};

// Sends `bytes` to that port of 127.0.0.1 over TLS with gnutls-cli, showing `certificate`
// when it is made; whether the whole of it went and the peer closed the session cleanly.
bool SendOverTls(int port, const QByteArray& bytes, const Certificate& certificate);

// One syslog message with its length in front, as a site sends it.
QByteArray OctetCounted(const QByteArray& message);

} // namespace ostrel::test
