#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace ostrel {

// The modal questions the program asks the user, behind one seam so that widget tests can
// give the answers.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // The chosen file, or nothing when the user cancels. `filter` in Qt's form
    // ("Текстовые файлы (*.txt)"); the suffix is added to a name typed without one.
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& suggested,
                                                const QString& filter,
                                                const QString& defaultSuffix) = 0;
    // The chosen folder without a trailing separator, or nothing when cancelled.
    virtual std::optional<QString> SelectDirectory(QWidget* parent, const QString& caption) = 0;
    // An information box with a single OK button.
    virtual void MessageBox(QWidget* parent, const QString& title, const QString& text) = 0;
    // The default error display: the error's text, titled with the application's title.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

class QtUserDialogs final : public UserDialogs {
public:
    std::optional<QString> SaveFileName(QWidget* parent, const QString& suggested,
                                        const QString& filter,
                                        const QString& defaultSuffix) override;
    std::optional<QString> SelectDirectory(QWidget* parent, const QString& caption) override;
    void MessageBox(QWidget* parent, const QString& title, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
};

} // namespace ostrel
