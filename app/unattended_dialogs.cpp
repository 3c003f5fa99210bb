/*
 * Hands questions and messages to the user's dialogs until SetUnattended, then answers in their
 * place. The flag is read as each call begins, so setting it does not end a box already open;
 * DismissModalWindows does that.
 */
#include "unattended_dialogs.h"

#include <QApplication>
#include <QDialog>

#include "platform/standard_error.h"

namespace ostrel {

namespace {

void Report(const QString& text, ReportPriority priority) {
    ReportOnStandardError(text, priority);
}

} // namespace

std::optional<QString> UnattendedDialogs::SaveFileName(QWidget* parent, const QString& suggested,
                                                       const QString& filter,
                                                       const QString& defaultSuffix) {
    if (FUnattended)
        return std::nullopt;
    return FUser.SaveFileName(parent, suggested, filter, defaultSuffix);
}

std::optional<QString> UnattendedDialogs::SelectDirectory(QWidget* parent, const QString& caption) {
    if (FUnattended)
        return std::nullopt;
    return FUser.SelectDirectory(parent, caption);
}

void UnattendedDialogs::MessageBox(QWidget* parent, const QString& title, const QString& text) {
    // Standard error has no title bar, so the title is put in front of the text.
    if (FUnattended)
        Report(title + QStringLiteral(": ") + text, ReportPriority::Info);
    else
        FUser.MessageBox(parent, title, text);
}

void UnattendedDialogs::ShowError(QWidget* parent, const QString& text) {
    if (FUnattended)
        Report(text, ReportPriority::Error);
    else
        FUser.ShowError(parent, text);
}

void DismissModalWindows() {
    // Each window leaves the modal stack as it hides; one that refuses to go is hidden, as
    // its loop would otherwise never end.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // Ending a dialog with Rejected makes its caller see a cancel. Other windows can only be
        // asked to close, and may refuse.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        // A window left visible would stay the active modal one, and this loop would meet it again
        // and again.
        if (modal->isVisible())
            modal->hide();
    }
}

} // namespace ostrel
