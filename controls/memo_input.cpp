// The memo's keys, mouse, input method, context menu and caret.

#include "memo.h"

#include "text/code_page.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

namespace ostrel {

namespace {

// Turns Qt's key, mouse, input method, menu and timer events into cursor moves and edits on the
// memo's text. A key press is tried first as an edit, then as a motion, then as typed text, and
// the same key tables decide beforehand which keys a window shortcut may not take. Motions and
// clicks end in Move, whose second argument tells whether the anchor stays behind; the selection
// is what lies between FAnchor and FCursor. A left-button drag lasts from press to release through
// FSelecting, and timerEvent serves both its scrolling and the caret's blinking.
constexpr int DragScrollInterval = 50; // ms between rows while a selection is dragged past

enum class Motion {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    NextRow,
    PreviousRow,
    NextPage,
    PreviousPage,
    RowStart,
    RowEnd,
    DocumentStart,
    DocumentEnd,
};

// One motion under two bindings: Select goes to the same place as Move but extends the selection.
struct MotionKey {
    QKeySequence::StandardKey Move;
    QKeySequence::StandardKey Select;
    Motion Goes;
};

// The desktop's own bindings for moving and selecting.
constexpr MotionKey MotionKeys[] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::NextChar},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Motion::PreviousChar},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Motion::NextWord},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Motion::PreviousWord},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::NextRow},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::PreviousRow},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::NextPage},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::PreviousPage},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::RowStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::RowEnd},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
     Motion::DocumentStart},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::DocumentEnd},
};

// Keep this list in step with the branches of HandleEditKey. A key listed only here is withheld
// from the window's shortcuts without being handled, and one handled only there can lose to such a
// shortcut. Plain Backspace is tested apart, by IsBackspace.
constexpr QKeySequence::StandardKey EditKeys[] = {
    QKeySequence::Copy,
    QKeySequence::Cut,
    QKeySequence::Paste,
    QKeySequence::SelectAll,
    QKeySequence::Delete,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
};

// Text a key press types: printable characters, with no Ctrl held for a command.
bool IsTypedText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    // Ctrl together with Alt is let through because AltGr can be reported as that pair, and on
    // many layouts it types characters such as @.
    if (event.modifiers().testFlag(Qt::ControlModifier) &&
        !event.modifiers().testFlag(Qt::AltModifier))
        return false;
    // A single control character refuses the whole text. Tab and Escape therefore type nothing,
    // and Enter gets its line break from HandleEditKey instead.
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

bool IsBackspace(const QKeyEvent& event) {
    // Shift and the keypad flag are masked out, so Shift+Backspace deletes a character too. Ctrl
    // or Alt makes the test fail, which leaves Ctrl+Backspace to the DeleteStartOfWord binding.
    return event.key() == Qt::Key_Backspace &&
           (event.modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Has to say yes to the same keys that keyPressEvent acts on, since event() relies on it before
// the press itself arrives.
bool IsMemoKey(QKeyEvent& event) {
    for (const MotionKey& key : MotionKeys) {
        if (event.matches(key.Move) || event.matches(key.Select))
            return true;
    }
    return std::any_of(std::begin(EditKeys), std::end(EditKeys),
                       [&event](QKeySequence::StandardKey key) { return event.matches(key); }) ||
           IsBackspace(event) || IsTypedText(event);
}

} // namespace

bool TMemo::event(QEvent* event) {
    // What the user does goes by the scroll bar as the lines received so far set it.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Show:
        CatchUpScrolling();
        break;
    default:
        break;
    }
    // The memo's own keys are not taken by a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsMemoKey(*key)) {
            // Accepting the override edits nothing yet: it makes Qt send the key again as an
            // ordinary KeyPress, which reaches keyPressEvent.
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (HandleEditKey(event) || HandleMoveKey(event)) {
        event->accept();
        return;
    }
    if (IsTypedText(*event)) {
        InsertText(event->text());
        event->accept();
        return;
    }
    // An ignored key goes on to the parent widget, so keys the memo has no use for still work
    // there.
    event->ignore();
}

// Returns true for a recognised key even when there was nothing to do, such as Copy without a
// selection, so that the key does not travel on to the parent.
bool TMemo::HandleEditKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
               event->matches(QKeySequence::InsertLineSeparator)) {
        InsertText(QStringLiteral("\n"));
    } else if (event->matches(QKeySequence::Delete)) {
        // DeleteUpTo takes the other end of the range, which may lie on either side of the cursor,
        // so the four deletions differ only in the position they pass.
        DeleteUpTo(NextChar(FCursor));
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        DeleteUpTo(NextWord(FCursor));
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        DeleteUpTo(PreviousWord(FCursor));
    } else if (IsBackspace(*event)) {
        DeleteUpTo(PreviousChar(FCursor));
    } else {
        return false;
    }
    return true;
}

bool TMemo::HandleMoveKey(QKeyEvent* event) {
    // The search accepts either binding of an entry; which of the two was pressed is asked again
    // below to set `select`.
    const auto key = std::find_if(
        std::begin(MotionKeys), std::end(MotionKeys), [event](const MotionKey& candidate) {
            return event->matches(candidate.Move) || event->matches(candidate.Select);
        });
    if (key == std::end(MotionKeys))
        return false;
    const bool select = event->matches(key->Select);
    const MemoPosition from = std::min(FCursor, FAnchor);
    const MemoPosition to = std::max(FCursor, FAnchor);
    switch (key->Goes) {
    case Motion::NextChar:
        // Without Shift a selection collapses to the side the arrow points to.
        Move(HasSelection() && !select ? to : NextChar(FCursor), select);
        break;
    case Motion::PreviousChar:
        // With the anchor at offset 2 and the cursor at 5 of one line, Left goes to 2 and Right to
        // 5, while Shift+Left steps back one character from 5.
        Move(HasSelection() && !select ? from : PreviousChar(FCursor), select);
        break;
    case Motion::NextWord:
        Move(NextWord(FCursor), select);
        break;
    case Motion::PreviousWord:
        Move(PreviousWord(FCursor), select);
        break;
    case Motion::NextRow:
        MoveRows(1, select);
        break;
    case Motion::PreviousRow:
        MoveRows(-1, select);
        break;
    case Motion::NextPage:
    case Motion::PreviousPage: {
        const int rows = key->Goes == Motion::NextPage ? RowsInView() : -RowsInView();
        // The view scrolls by as many rows as the cursor is asked to move, so the cursor keeps its
        // height in the window: with 30 rows in view, Page Down takes the bar from 100 to 130. The
        // bar holds its value within its range, so near either end the view moves less.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
        MoveRows(rows, select);
        break;
    }
    case Motion::RowStart:
        Move(RowStart(FCursor), select);
        break;
    case Motion::RowEnd:
        Move(RowEnd(FCursor), select);
        break;
    case Motion::DocumentStart:
        Move(MemoPosition{}, select);
        break;
    case Motion::DocumentEnd:
        Move(FText.End(), select);
        break;
    }
    if (select)
        OfferPrimarySelection();
    return true;
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    // While text is still being composed the commit string is empty, and nothing is put into the
    // memo.
    if (!event->commitString().isEmpty())
        InsertText(event->commitString());
    event->accept();
}

QVariant TMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRect();
    case Qt::ImFont:
        return font();
    // Places in the surrounding text count its characters, which in UTF-8 are not its bytes.
    case Qt::ImCursorPosition:
        // The bytes before the cursor are decoded and counted in UTF-16 units: after two Cyrillic
        // letters in UTF-8 the offset is 4 and the answer 2.
        return int(DecodeText(FCodePage, FText.Line(FCursor.Line).left(FCursor.Offset)).size());
    case Qt::ImAnchorPosition: {
        // The surrounding text is the cursor's line alone, so an anchor on another line has no
        // place in it. The cursor's own offset is given instead, which reads as no selection
        // within the line.
        const qsizetype anchor = FAnchor.Line == FCursor.Line ? FAnchor.Offset : FCursor.Offset;
        return int(DecodeText(FCodePage, FText.Line(FCursor.Line).left(anchor)).size());
    }
    case Qt::ImSurroundingText:
        return DecodeText(FCodePage, FText.Line(FCursor.Line));
    case Qt::ImCurrentSelection:
        return SelectedText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TMemo::mousePressEvent(QMouseEvent* event) {
    const MemoPosition at = PositionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // Shift+click keeps the anchor and extends the selection to the point clicked; a plain
        // click starts a new one there.
        Move(at, event->modifiers().testFlag(Qt::ShiftModifier));
        FSelecting = true;
        FDragPoint = event->position().toPoint();
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        // The desktop's middle-click paste of the text selected anywhere.
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        // The text was fetched before this move, so whatever the move does to the memo's own
        // selection cannot change what is pasted. The cursor goes to the click even when there is
        // nothing to paste.
        Move(at, false);
        if (!text.isEmpty())
            InsertText(text);
    }
    event->accept();
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!FSelecting || !event->buttons().testFlag(Qt::LeftButton))
        return;
    // Kept for the scroll timer, because a mouse held still outside the memo sends no more moves.
    FDragPoint = event->position().toPoint();
    Move(PositionAt(FDragPoint), true);
    // In a viewport 400 pixels high, y from 0 to 399 is inside and 400 is already outside.
    const bool outside = FDragPoint.y() < 0 || FDragPoint.y() >= viewport()->height();
    // A running timer is left alone: starting it again at each move would put off its next tick,
    // and a mouse in constant motion would hold back the scrolling.
    if (outside && !FDragScroll.isActive())
        FDragScroll.start(DragScrollInterval, this);
    else if (!outside)
        FDragScroll.stop();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && FSelecting) {
        FSelecting = false;
        FDragScroll.stop();
        OfferPrimarySelection();
    }
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second of two quick clicks with another button counts as a plain press, so two fast
    // middle clicks paste twice.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // FSelecting is not set here, so the release that follows offers nothing; the word is offered
    // to the primary selection at once.
    SelectWordAt(PositionAt(event->position().toPoint()));
    OfferPrimarySelection();
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildContextMenu(menu);
    menu.exec(event->globalPos());
}

void TMemo::BuildContextMenu(QMenu& menu) {
    const auto add = [&menu](const char* caption, QKeySequence::StandardKey key, bool enabled,
                             auto action) {
        // The captions are marked for translation where they are listed and translated only here,
        // when the menu is built.
        QAction* item = menu.addAction(tr(caption), action);
        item->setShortcut(key);
        item->setEnabled(enabled);
    };
    const bool selected = HasSelection();
    // Only text counts: a clipboard holding just an image leaves the paste item disabled.
    const bool canPaste = !QGuiApplication::clipboard()->text().isEmpty();
    add(QT_TR_NOOP("Вырезать"), QKeySequence::Cut, selected, [this] { Cut(); });
    add(QT_TR_NOOP("Копировать"), QKeySequence::Copy, selected, [this] { Copy(); });
    add(QT_TR_NOOP("Вставить"), QKeySequence::Paste, canPaste, [this] { Paste(); });
    add(QT_TR_NOOP("Удалить"), QKeySequence::Delete, selected, [this] { DeleteSelection(); });
    menu.addSeparator();
    add(QT_TR_NOOP("Выделить все"), QKeySequence::SelectAll, true, [this] { SelectAll(); });
}

void TMemo::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    FBlink.stop();
    FCaretShown = false;
    viewport()->update();
}

void TMemo::RestartBlink() {
    // Moves made without the focus must not start the timer, since focusOutEvent has stopped it
    // and hidden the caret.
    if (!hasFocus())
        return;
    FCaretShown = true;
    // The flash time covers one showing and one hiding, so the timer runs at half of it: 1000 ms
    // gives a toggle every 500. At zero or below the caret stays shown without blinking.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        FBlink.start(flash / 2, this);
    else
        FBlink.stop();
    viewport()->update(CaretRect());
}

void TMemo::timerEvent(QTimerEvent* event) {
    if (event->timerId() == FBlink.timerId()) {
        FCaretShown = !FCaretShown;
        viewport()->update(CaretRect());
    } else if (event->timerId() == FDragScroll.timerId()) {
        // A selection dragged above or below the memo scrolls it a row at a time.
        const int step = FDragPoint.y() < 0 ? -1 : 1;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
        // The point has not moved but another row now lies under it, so the position is looked up
        // after the scrolling. At one row every 50 ms the selection grows by up to 20 rows a
        // second.
        Move(PositionAt(FDragPoint), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

} // namespace ostrel
