#include "debug_log.h"

#include "errors/exception.h"

#include <QFile>
#include <QLoggingCategory>

#include <memory>
#include <mutex>

namespace ostrel {

namespace {

// The serial unit's diagnostics: enabled only while a file takes them, so that a line nobody
// reads costs no formatting.
QLoggingCategory& SerialCategory() {
    static QLoggingCategory category("ostrel.serial", QtWarningMsg);
    return category;
}

const QLoggingCategory& SerialDiagnostics() {
    return SerialCategory();
}
Q_LOGGING_CATEGORY(DebuggerOutput, "ostrel.debugger", QtWarningMsg)

// The file behind the category, shared by the main and the reader thread. Qt hands every
// message to one handler; this one takes the category's and passes on all others.
struct DebugSink {
    std::mutex Lock;
    QString FileName;
    std::unique_ptr<QFile> File;
    QtMessageHandler Next = nullptr;
    bool Installed = false;
};

DebugSink& Sink() {
    static DebugSink sink;
    return sink;
}

void WriteLine(DebugSink& sink, const QString& text) {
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

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DebugSink& sink = Sink();
    QtMessageHandler next = nullptr;
    {
        const std::lock_guard guard(sink.Lock);
        if (context.category &&
            qstrcmp(context.category, SerialDiagnostics().categoryName()) == 0) {
            WriteLine(sink, text);
            return;
        }
        next = sink.Next;
    }
    if (next)
        next(type, context, text);
}

} // namespace

void SetDebugFileName(const QString& fileName) {
    DebugSink& sink = Sink();
    const std::lock_guard guard(sink.Lock);
    if (!sink.Installed) {
        sink.Next = qInstallMessageHandler(HandleMessage);
        sink.Installed = true;
    }
    SerialCategory().setEnabled(QtDebugMsg, !fileName.isEmpty());
    if (fileName == sink.FileName)
        return;
    sink.FileName = fileName;
    sink.File.reset();
}

void DebugLine(const QString& text) {
    qCDebug(SerialDiagnostics).noquote() << text;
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
