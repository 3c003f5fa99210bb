#pragma once

#include <QToolButton>

namespace ostrel {

class TMemo;

// "↓ Новые строки" at the bottom of the memo: shown when received lines come in while the
// view is held away from the newest line (the user scrolled back, or a find moved it), gone
// once it follows again. A click on it, or End while it shows, goes back to following.
class TNewLinesMark : public QToolButton {
    Q_OBJECT

public:
    explicit TNewLinesMark(TMemo& memo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LinesReceived();
    void ViewMoved();
    void Place();

    TMemo& FMemo;
};

} // namespace ostrel
