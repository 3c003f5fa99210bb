#include "debug_log.h"

#include "platform/exception.h"

#include <QFile>
#include <QLoggingCategory>

#include <memory>
#include <mutex>

namespace ostrel {

namespace {

Q_LOGGING_CATEGORY(DebuggerOutput, "ostrel.debugger", QtWarningMsg)

// The one diagnostics sink of the serial unit, shared by the main, reader and writer threads.
struct DebugSink {
    std::mutex Lock;
    QString FileName;
    std::unique_ptr<QFile> File;
};

DebugSink& Sink() {
    static DebugSink sink;
    return sink;
}

} // namespace

void SetDebugFileName(const QString& fileName) {
    DebugSink& sink = Sink();
    const std::lock_guard guard(sink.Lock);
    if (fileName == sink.FileName)
        return;
    sink.FileName = fileName;
    sink.File.reset();
}

QString DebugFileName() {
    DebugSink& sink = Sink();
    const std::lock_guard guard(sink.Lock);
    return sink.FileName;
}

void DebugLine(const QString& text) {
    DebugSink& sink = Sink();
    const std::lock_guard guard(sink.Lock);
    if (sink.FileName.isEmpty())
        return;
    if (!sink.File) {
        sink.File = std::make_unique<QFile>(sink.FileName);
        if (!sink.File->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            // Diagnostics must never disturb the port; a sink that cannot open stays silent.
            sink.File.reset();
            return;
        }
    }
    sink.File->write((text + u'\n').toUtf8());
    sink.File->flush();
}

void DebugSystemError(int error, const char* prefix) {
    const QString start = QString::fromUtf8(prefix ? prefix : "");
    const QString message = SystemErrorText(error);
    if (message.isEmpty())
        DebugLine(start + QStringLiteral("Out of memory"));
    else
        DebugLine(start + QStringLiteral("GetLastError returned: \"") + message + u'"');
}

void OutputDebugString(const char* text) {
    qCDebug(DebuggerOutput, "%s", text);
}

} // namespace ostrel
