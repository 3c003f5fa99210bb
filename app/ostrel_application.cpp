/*
 * Delivers every Qt event inside a try block, so that a std::exception leaving a handler becomes
 * an error message and the event counts as handled.
 */
#include "ostrel_application.h"

#include "desktop/user_dialogs.h"
#include "errors/exception.h"
#include "platform/standard_error.h"

#include <exception>

namespace ostrel {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
    return true;
}

void TApplication::ShowError(const QString& text) {
    ReportOnStandardError(text, ReportPriority::Error);
    // Null until SetErrorDisplay is called; until then standard error alone carries the text.
    if (FDialogs)
        FDialogs->ShowError(activeWindow(), text);
}

} // namespace ostrel
