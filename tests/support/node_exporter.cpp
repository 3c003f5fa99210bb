/*
 * Runs a node exporter as a child process on a free loopback port and fetches its metrics page
 * over a plain socket. Start() chooses the port that Scrape() connects to, so it has to succeed
 * first. Sample() then takes a single value out of the text that Scrape() returned.
 */
#include "node_exporter.h"

#include "support/loopback.h"
#include "support/wait.h"

#include <QFile>
#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::test {

QString NodeExporterBinary() {
    const QString binary = QStringLiteral("/usr/bin/prometheus-node-exporter");
    return QFile::exists(binary) ? binary : QString();
}

NodeExporter::NodeExporter(const QString& folder) : FFolder(folder) {}

NodeExporter::~NodeExporter() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();
        // An exporter that outlasts the polite request is killed, and the last wait collects it.
        // After a clean end that wait returns at once.
        if (!FProcess.waitForFinished(Patience()))
            FProcess.kill();
        FProcess.waitForFinished();
    }
}

bool NodeExporter::Start() {
    FPort = UnusedLoopbackPort();
    if (FPort == 0)
        return false;
    FProcess.start(NodeExporterBinary(),
                   {QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(FPort),
                    QStringLiteral("--collector.disable-defaults"),
                    QStringLiteral("--collector.textfile"),
                    QStringLiteral("--collector.textfile.directory=") + FFolder});
    // The wait also ends when the process leaves the running state, so an exporter that exits
    // early does not use up the whole timeout. The last check tells that case from a listening
    // one.
    return FProcess.waitForStarted() &&
           WaitUntil([this] { return FProcess.state() != QProcess::Running || Listens(FPort); }) &&
           FProcess.state() == QProcess::Running;
}

std::optional<QByteArray> NodeExporter::Scrape() const {
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer == -1)
        return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(FPort));
    QByteArray answer;
    const QByteArray request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the peer into an error, where SIGPIPE would end
    // the test. A failed or short send leaves the answer empty, and the checks below reject it.
    if (::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(peer, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) ==
            ssize_t(request.size())) {
        // HTTP/1.0: the answer ends with the connection.
        char buffer[65536];
        for (;;) {
            const ssize_t part = ::recv(peer, buffer, sizeof buffer, 0);
            if (part < 0 && errno == EINTR)
                continue;
            if (part <= 0)
                break;
            answer.append(buffer, part);
        }
    }
    ::close(peer);
    const qsizetype body = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.") || !answer.contains(" 200 ") || body < 0)
        return std::nullopt;
    // The four bytes of the blank line are skipped: in "HTTP/1.0 200 OK\r\n\r\nup 1" it is found
    // at 15, so the body starts at 19.
    return answer.mid(body + 4);
}

QByteArray NodeExporter::Errors() {
    return FProcess.readAllStandardError();
}

QByteArray Sample(const QByteArray& scrape, const QByteArray& nameAndLabels) {
    for (const QByteArray& line : scrape.split('\n')) {
        // The added space makes the name match whole: "up" takes "1" from "up 1" but passes over
        // "up_total 3".
        if (line.startsWith(nameAndLabels + ' '))
            return line.mid(nameAndLabels.size() + 1).trimmed();
    }
    return {};
}

} // namespace ostrel::test
