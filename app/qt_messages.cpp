#include "qt_messages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace ostrel {

namespace {

void WriteQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "Ostrel: Qt: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void InstallQtMessageHandler() {
    qInstallMessageHandler(WriteQtMessage);
}

} // namespace ostrel
