/*
 * Turns one RecorderMetrics into the text the node exporter reads. MetricsText passes each value
 * to a Writer, which builds the recorder label once and appends three lines per metric; Flag and
 * Gauge format their value and hand it to Add. Nothing is kept between calls.
 */
#include "metrics_text.h"

namespace ostrel {

namespace {

// A label's value as the text format escapes it.
QByteArray LabelValue(const QString& text) {
    QByteArray value;
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character never equal a
    // backslash, quote or newline.
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == '"')
            value += '\\';
        // A newline becomes two characters, a backslash and an n, since a real one would end the
        // metric's line.
        if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

// Fixed notation with three decimals keeps the milliseconds and avoids an exponent: 1500 gives
// 1.500.
QByteArray Seconds(std::int64_t ms) {
    return QByteArray::number(double(ms) / 1000.0, 'f', 3);
}

class Writer {
public:
    explicit Writer(const QString& recorder)
        : FLabels("{recorder=\"" + LabelValue(recorder) + "\"}") {}

    // The value must already be formatted. For recorder a, a true ostrel_running ends in the line
    // ostrel_running{recorder="a"} 1.
    void Add(const char* name, const char* type, const char* help, const QByteArray& value) {
        FText += QByteArray("# HELP ") + name + ' ' + help + '\n';
        FText += QByteArray("# TYPE ") + name + ' ' + type + '\n';
        FText += name + FLabels + ' ' + value + '\n';
    }
    void Gauge(const char* name, const char* help, std::int64_t value) {
        Add(name, "gauge", help, QByteArray::number(value));
    }
    void Flag(const char* name, const char* help, bool value) {
        Add(name, "gauge", help, value ? "1" : "0");
    }
    QByteArray Text() const { return FText; }

private:
    QByteArray FLabels;
    QByteArray FText;
};

} // namespace

QByteArray MetricsText(const RecorderMetrics& m, const QString& recorder) {
    Writer w(recorder);
    w.Flag("ostrel_running", "1 while the recorder runs, 0 once it has stopped cleanly.",
           m.Running);
    w.Flag("ostrel_recording", "1 while recording (started or resumed), 0 paused or stopped.",
           m.Recording);
    w.Flag("ostrel_port_open", "1 while the serial port is open, 0 while lost or awaited.",
           m.PortOpen);
    w.Flag("ostrel_line_silent", "1 while the silent-line alarm is raised.", m.LineSilent);
    w.Flag("ostrel_log_writable", "1 while the log file takes writes, 0 while it refuses them.",
           m.LogWritable);
    w.Gauge("ostrel_bytes_today", "Received bytes recorded today.", m.BytesToday);
    w.Gauge("ostrel_lines_today", "Received lines recorded today.", m.LinesToday);
    w.Gauge("ostrel_lost_bytes",
            "Received bytes of this run that are not in the log: dropped, or still waiting.",
            m.LostBytes);
    w.Gauge("ostrel_lost_bytes_unmarked",
            "Lost bytes kept in the state folder for a log that has no mark of them yet.",
            m.LostBytesUnmarked);
    // Goes straight to Add because the value is text already, with a plain 0 standing in for a
    // missing time.
    w.Add("ostrel_last_byte_timestamp_seconds", "gauge",
          "Unix time of the last received byte of this run, 0 before the first.",
          m.LastByteMs ? Seconds(*m.LastByteMs) : QByteArray("0"));
    w.Add("ostrel_start_time_seconds", "gauge", "Unix time the recorder started.",
          Seconds(m.StartMs));
    w.Add("ostrel_heartbeat_timestamp_seconds", "gauge",
          "Unix time of this update; written at least every 15 seconds while running.",
          Seconds(m.UpdatedMs));
    return w.Text();
}

} // namespace ostrel
