/*
 * Sends what Qt logs to the program's own standard error report, with Qt's message type turned
 * into a priority.
 */
#include "qt_messages.h"

#include "platform/standard_error.h"

#include <QString>
#include <QtGlobal>

namespace ostrel {

namespace {

ReportPriority PriorityOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return ReportPriority::Debug;
    case QtInfoMsg:
        return ReportPriority::Info;
    case QtWarningMsg:
        return ReportPriority::Warning;
    case QtCriticalMsg:
        return ReportPriority::Error;
    case QtFatalMsg:
        // A fatal message shares Critical with any type value the switch does not name, so every
        // path returns a priority.
        break;
    }
    return ReportPriority::Critical;
}

void WriteQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    ReportOnStandardError(QStringLiteral("Qt: ") + message, PriorityOf(type));
}

} // namespace

void InstallQtMessageHandler() {
    qInstallMessageHandler(WriteQtMessage);
}

} // namespace ostrel
