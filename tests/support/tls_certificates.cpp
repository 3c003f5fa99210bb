/*
 * Gives tests their own certificates and a TLS client by driving the GnuTLS command-line tools as
 * child processes. An authority makes its self-signed certificate when it is constructed, and
 * Issue then signs further ones with that key; both go through one helper, which puts template,
 * key and certificate side by side in the authority's folder. A tool that is absent, fails or
 * outlasts the limit shows as false or as an empty Certificate, so callers have to look at the
 * result or at Made().
 */
#include "tls_certificates.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace ostrel::test {

namespace {

// Starting and finishing have a Patience() limit each, so a call may take about twice that before
// it gives up.
bool Run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(Patience()))
        return false;
    process.write(input);
    // Ends the child's standard input once the bytes are written; a client that reads to the end
    // of its input would otherwise run into the limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(Patience())) {
        process.kill();
        // Lets the killed child end before the QProcess is destroyed, which would warn about a
        // process still running.
        process.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, not after a crash.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A key, and a certificate from `templateText`, signed by `signer` or by itself.
Certificate Make(const QString& folder, const QString& name, const QByteArray& templateText,
                 const Certificate* signer) {
    const QString base = folder + QLatin1Char('/') + name;
    Certificate made{base + QStringLiteral(".pem"), base + QStringLiteral(".key")};
    WriteFile(base + QStringLiteral(".cfg"), templateText);
    // The key comes first because the certificate run below loads it.
    if (!Run(CertificateTool(),
             {QStringLiteral("--generate-privkey"), QStringLiteral("--key-type=ecdsa"),
              QStringLiteral("--outfile"), made.Key}))
        return {};
    QStringList arguments{QStringLiteral("--load-privkey"), made.Key,
                          QStringLiteral("--template"),     base + QStringLiteral(".cfg"),
                          QStringLiteral("--outfile"),      made.File};
    if (signer)
        arguments = QStringList{QStringLiteral("--generate-certificate"),
                                QStringLiteral("--load-ca-certificate"), signer->File,
                                QStringLiteral("--load-ca-privkey"), signer->Key} +
                    arguments;
    else
        arguments.prepend(QStringLiteral("--generate-self-signed"));
    if (!Run(CertificateTool(), arguments))
        return {};
    // The paths are handed out only after both runs succeeded, which is why Made() need only look
    // at File.
    return made;
}

} // namespace

QString CertificateTool() {
    return QStandardPaths::findExecutable(QStringLiteral("certtool"));
}

bool RsyslogHasTls() {
    const QDir libraries(QStringLiteral("/usr/lib"));
    // A folder such as x86_64-linux-gnu matches and leads to
    // /usr/lib/x86_64-linux-gnu/rsyslog/lmnsd_gtls.so.
    QStringList folders = libraries.entryList({QStringLiteral("*-linux-*")}, QDir::Dirs);
    folders << QString();
    return std::any_of(folders.cbegin(), folders.cend(), [&](const QString& folder) {
        return QFile::exists(libraries.filePath(folder + QStringLiteral("/rsyslog/lmnsd_gtls.so")));
    });
}

CertificateAuthority::CertificateAuthority(QString folder) : FFolder(std::move(folder)) {
    QDir().mkpath(FFolder);
    FOwn = Make(FFolder, QStringLiteral("ca"),
                "cn = \"Ostrel test CA\"\nca\ncert_signing_key\nexpiration_days = 30\n", nullptr);
}

Certificate CertificateAuthority::Issue(const QString& name) const {
    if (!Made())
        return {};
    const QByteArray quoted = '"' + name.toUtf8() + '"';
    // The name is also the base of the files, so `ca` would collide with the authority's own.
    return Make(FFolder, name,
                "cn = " + quoted + "\ndns_name = " + quoted +
                    "\ntls_www_server\ntls_www_client\nsigning_key\nencryption_key\n"
                    "expiration_days = 30\n",
                &FOwn);
}

bool SendOverTls(int port, const QByteArray& bytes, const Certificate& certificate) {
    const QString client = QStandardPaths::findExecutable(QStringLiteral("gnutls-cli"));
    if (client.isEmpty())
        return false;
    // The client trusts any centre: what is tried here is the centre's check of the client.
    QStringList arguments{QStringLiteral("--insecure"),
                          QStringLiteral("--port=") + QString::number(port)};
    if (certificate.Made())
        arguments << QStringLiteral("--x509certfile=") + certificate.File
                  << QStringLiteral("--x509keyfile=") + certificate.Key;
    arguments << QStringLiteral("127.0.0.1");
    return Run(client, arguments, bytes);
}

// The count is of bytes, not characters: `hello` becomes `5 hello`.
QByteArray OctetCounted(const QByteArray& message) {
    return QByteArray::number(message.size()) + ' ' + message;
}

} // namespace ostrel::test
