#include "main_tool_bar.h"

namespace ostrel {

TToolBar::TToolBar(QSize buttonSize, int indent, QWidget* parent)
    : QFrame(parent), FButtonSize(buttonSize), FNextLeft(indent) {
    // A raised edge on all four sides, inside the bar.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

TToolButton* TToolBar::AddButton(const QString& caption, const QIcon& picture) {
    auto* button = new TToolButton(this);
    button->setText(caption);
    button->setIcon(picture);
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Tool bar buttons never take the focus from the memo.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(QRect(contentsRect().topLeft() + QPoint(FNextLeft, 0), FButtonSize));
    FNextLeft += FButtonSize.width();
    return button;
}

void TToolBar::AddSeparator(int width) {
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    const int margin = 3; // the line stops short of the bar's edges
    line->setGeometry(contentsRect().left() + FNextLeft, contentsRect().top() + margin, width,
                      FButtonSize.height() - 2 * margin);
    FNextLeft += width;
}

} // namespace ostrel
