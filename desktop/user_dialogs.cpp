#include "user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ostrel {

std::optional<QString> QtUserDialogs::SaveFileName(QWidget* parent, const QString& suggested,
                                                   const QString& filter,
                                                   const QString& defaultSuffix) {
    QFileDialog dialog(parent, QString(), suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Asks before replacing a file, and shows hidden files as well.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtUserDialogs::SelectDirectory(QWidget* parent, const QString& caption) {
    const QString folder = QFileDialog::getExistingDirectory(parent, caption);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void QtUserDialogs::MessageBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void QtUserDialogs::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

} // namespace ostrel
