#pragma once

#include <QRect>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QShortcut;
class QToolButton;

namespace ostrel {

class TMemo;

// The find bar under the memo: the text, match case, up and down. Ctrl+F opens it, F3 and
// Shift+F3 find the next and the previous match from anywhere in the window, Esc closes it.
// While it is open the memo gives it the bottom of its place and marks every match in view.
class TFindBar : public QWidget {
    Q_OBJECT

public:
    // `memoPlace` is the memo's place in the window, which the bar shares with it.
    TFindBar(TMemo& memo, const QRect& memoPlace, QWidget* window);

    void Open();
    void Close();
    // Selects the next match, or with `forward` off the previous one; opens the bar when
    // there is nothing to look for yet.
    void Find(bool forward);

    QLineEdit* Text() const { return FText; }
    QCheckBox* MatchCase() const { return FMatchCase; }
    QToolButton* Up() const { return FUp; }
    QToolButton* Down() const { return FDown; }
    // "Не найдено" (in the language of the window) after a search that found nothing, else
    // empty.
    QString Outcome() const;

private:
    static QString NotFoundText();
    void SearchChanged();
    void ShowOutcome(bool found);

    TMemo& FMemo;
    QRect FMemoPlace;
    QLineEdit* FText = nullptr;
    QCheckBox* FMatchCase = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    QLabel* FOutcome = nullptr;
    QShortcut* FEscape = nullptr;
};

} // namespace ostrel
