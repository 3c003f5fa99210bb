#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <optional>

namespace ostrel::test {

// Debian's prometheus-node-exporter; empty where it is not installed.
QString NodeExporterBinary();

// One node exporter on a free port of 127.0.0.1 with only its textfile collector, reading the
// *.prom files of `folder`.
class NodeExporter {
public:
    explicit NodeExporter(const QString& folder);
    ~NodeExporter();
    NodeExporter(const NodeExporter&) = delete;
    NodeExporter& operator=(const NodeExporter&) = delete;

    // Waits until it listens.
    bool Start();
    // What /metrics says now; nothing when it does not answer.
    std::optional<QByteArray> Scrape() const;
    QByteArray Errors();

private:
    QString FFolder;
    int FPort = 0;
    QProcess FProcess;
};

// The value of the sample `name{labels}` in a scrape, as text; empty when there is none.
QByteArray Sample(const QByteArray& scrape, const QByteArray& nameAndLabels);

} // namespace ostrel::test
