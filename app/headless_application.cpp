/*
 * Each event goes through notify, where a std::exception thrown by its handler becomes one error
 * line.
 */
#include "headless_application.h"

#include "errors/exception.h"
#include "platform/standard_error.h"

#include <exception>

namespace ostrel {

HeadlessApplication::HeadlessApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}

bool HeadlessApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportOnStandardError(ErrorText(error), ReportPriority::Error);
    }
    // The sender is told the event was handled.
    return true;
}

} // namespace ostrel
