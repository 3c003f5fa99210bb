#pragma once

#include <QApplication>

namespace ostrel {

class UserDialogs;

// The application object. An error that leaves an event handler (a click, a timer, a
// posted message) is shown with its text and the program goes on; the handler ends there.
class TApplication final : public QApplication {
public:
    TApplication(int& argc, char** argv);

    void SetErrorDisplay(UserDialogs* dialogs) { FDialogs = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;
    // Shows an error the way an escaped one is shown; also on standard error, for logs.
    void ShowError(const QString& text);

private:
    UserDialogs* FDialogs = nullptr;
};

} // namespace ostrel
