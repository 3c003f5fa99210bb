#include "ostrel_application.h"

#include "platform/exception.h"
#include "platform/user_dialogs.h"

#include <cstdio>
#include <exception>

namespace ostrel {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception& error) {
        ShowError(error.Message());
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    return true;
}

void TApplication::ShowError(const QString& text) {
    std::fprintf(stderr, "Ostrel: %s\n", qPrintable(text));
    std::fflush(stderr);
    if (FDialogs)
        FDialogs->ShowError(activeWindow(), text);
}

} // namespace ostrel
