/*
 * Shows a button over the memo's text when lines arrive while the view is not following, and hides
 * it once the view follows again. Memo signals and scroll bar changes decide when it shows; an
 * event filter keeps it in its corner and makes End act like a click on it. Whether the button is
 * hidden is the state the handlers share.
 */
#include "new_lines_mark.h"

#include "controls/memo.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace ostrel {

TNewLinesMark::TNewLinesMark(TMemo& memo) : QToolButton(&memo), FMemo(memo) {
    setObjectName(QStringLiteral("NewLinesMark"));
    setText(tr("↓ Новые строки"));
    setToolTip(tr("Пришли новые строки; показать их и следить за новыми (End)"));
    // A click leaves the keyboard focus where it was, so typing goes on in the memo.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    setFont(QApplication::font(this));
    hide();
    connect(&memo, &TMemo::Received, this, &TNewLinesMark::LinesReceived);
    connect(&memo, &TMemo::Cleared, this, &TNewLinesMark::hide);
    connect(memo.verticalScrollBar(), &QScrollBar::valueChanged, this, &TNewLinesMark::ViewMoved);
    connect(memo.verticalScrollBar(), &QScrollBar::rangeChanged, this, &TNewLinesMark::ViewMoved);
    connect(this, &QToolButton::clicked, &memo, &TMemo::FollowNewest);
    memo.installEventFilter(this);
    memo.viewport()->installEventFilter(this);
}

void TNewLinesMark::LinesReceived() {
    // isHidden(), not isVisible(): a mark already shown inside a hidden window counts as shown.
    if (!isHidden() || FMemo.Following())
        return;
    Place();
    show();
    raise();
}

void TNewLinesMark::ViewMoved() {
    if (!isHidden() && FMemo.Following())
        hide();
}

// Bottom right of the text, clear of the scroll bars.
void TNewLinesMark::Place() {
    adjustSize();
    // Geometry in the memo's coordinates, which a child's move() takes too.
    const QRect text = FMemo.viewport()->geometry();
    move(text.right() - width() - 4, text.bottom() - height() - 2);
}

bool TNewLinesMark::eventFilter(QObject* watched, QEvent* event) {
    if (!isHidden()) {
        // The text's place is laid out after the memo's own resize.
        if (watched == FMemo.viewport() && event->type() == QEvent::Resize) {
            Place();
        } else if (watched == &FMemo && event->type() == QEvent::KeyPress) {
            // End, which otherwise ends the row, is the way back while the mark shows.
            const auto* key = static_cast<QKeyEvent*>(event);
            // Keypad End counts too; Shift+End and Ctrl+End still reach the memo.
            if (key->key() == Qt::Key_End && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
                FMemo.FollowNewest();
                return true;
            }
        }
    }
    return QToolButton::eventFilter(watched, event);
}

} // namespace ostrel
