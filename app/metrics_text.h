#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

// What a headless recorder tells the node exporter about itself, at one moment.
struct RecorderMetrics {
    bool Running = true;     // false once the recorder has stopped cleanly
    bool Recording = false;  // started or resumed, not paused or stopped
    bool PortOpen = false;   // neither lost nor awaited
    bool LineSilent = false; // the silent-line alarm is raised
    bool LogWritable = true; // the log takes writes
    std::int64_t BytesToday = 0;
    std::int64_t LinesToday = 0;
    std::int64_t LostBytes = 0;             // this run's bytes that are not in the log
    std::int64_t LostBytesUnmarked = 0;     // kept in the state folder for a log not yet marked
    std::optional<std::int64_t> LastByteMs; // since the epoch; none before the first byte
    std::int64_t StartMs = 0;
    std::int64_t UpdatedMs = 0;
};

// The metrics in Prometheus's text format, each with its HELP and TYPE lines and the label
// recorder="<recorder>" that tells the recorders of one machine apart.
QByteArray MetricsText(const RecorderMetrics& metrics, const QString& recorder);

} // namespace ostrel
