#include "headless_application.h"

#include "platform/exception.h"

#include <cstdio>
#include <exception>

namespace ostrel {

HeadlessApplication::HeadlessApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}

bool HeadlessApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const Exception& error) {
        ReportOnStandardError(error.Message());
    } catch (const std::exception& error) {
        ReportOnStandardError(QString::fromLocal8Bit(error.what()));
    }
    return true;
}

void ReportOnStandardError(const QString& text) {
    std::fprintf(stderr, "Ostrel: %s\n", qPrintable(text));
    std::fflush(stderr);
}

} // namespace ostrel
