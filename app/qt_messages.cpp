/*
 * Sends each message Qt logs, whatever its type or source, to the program's standard error report
 * behind a "Qt: " mark.
 */
#include "qt_messages.h"

#include "platform/standard_error.h"

#include <QString>
#include <QtGlobal>

namespace ostrel {

namespace {

void WriteQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    ReportOnStandardError(QStringLiteral("Qt: ") + message);
}

} // namespace

void InstallQtMessageHandler() {
    qInstallMessageHandler(WriteQtMessage);
}

} // namespace ostrel
