#pragma once

#include <QFrame>
#include <QSize>
#include <QToolButton>

namespace ostrel {

// A tool button whose pressed state the program sets: a click gives the command and leaves
// the state to whoever shows the command's result.
class TToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void nextCheckState() override {}
};

// A flat tool bar that lines its buttons up from the left at fixed places: an indent, then
// buttons of one size with captions under their pictures, and separators between groups.
class TToolBar : public QFrame {
public:
    TToolBar(QSize buttonSize, int indent, QWidget* parent = nullptr);

    TToolButton* AddButton(const QString& caption, const QIcon& picture);
    void AddSeparator(int width);

private:
    QSize FButtonSize;
    int FNextLeft; // within the edges
};

} // namespace ostrel
