#pragma once

#include "desktop/user_dialogs.h"

namespace ostrel {

// The program's questions, passed on to the user until the program is told to end from
// outside (a signal, the end of the session). From then on nobody may be there to answer, so
// no box is shown and no question waits: errors and messages go to standard error, and every
// question is cancelled.
class UnattendedDialogs final : public UserDialogs {
public:
    explicit UnattendedDialogs(UserDialogs& user) : FUser(user) {}

    void SetUnattended() { FUnattended = true; }

    std::optional<QString> SaveFileName(QWidget* parent, const QString& suggested,
                                        const QString& filter,
                                        const QString& defaultSuffix) override;
    std::optional<QString> SelectDirectory(QWidget* parent, const QString& caption) override;
    void MessageBox(QWidget* parent, const QString& title, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;

private:
    UserDialogs& FUser;
    bool FUnattended = false;
};

// Ends every modal window that is open, innermost first, so that no nested loop keeps the
// program from ending.
void DismissModalWindows();

} // namespace ostrel
