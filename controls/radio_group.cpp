/*
 * Keeps a set of exclusive radio buttons in step with a list of strings and places them by hand in
 * columns. A button's id in the QButtonGroup is also its index in FItems and FButtons, so the
 * checked id serves as the item index and the group's click signal is passed on unchanged. New
 * items, another column count, a resize and a font or style change all end in ArrangeButtons.
 */
#include "radio_group.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace ostrel {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), FGroup(new QButtonGroup(this)) {
    // idClicked comes from clicks, not from setChecked(), so SetItemIndex raises no Clicked.
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

void TRadioGroup::SetItems(const QStringList& items) {
    // Destroying a button also takes it out of FGroup, so its id is free for the new buttons.
    for (QRadioButton* button : FButtons)
        delete button; // owned by this group box as their parent
    FButtons.clear();
    FItems = items;
    for (int index = 0; index < FItems.size(); ++index) {
        auto* button = new QRadioButton(FItems[index], this);
        FGroup->addButton(button, index);
        FButtons.push_back(button);
        // A child added to a parent already on screen stays hidden until shown.
        button->show();
    }
    ArrangeButtons();
}

void TRadioGroup::SetColumns(int value) {
    FColumns = std::max(1, value);
    ArrangeButtons();
}

int TRadioGroup::ItemIndex() const {
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int value) {
    // Without buttons the upper bound is -1 too, so every value becomes -1.
    value = std::clamp(value, -1, int(FButtons.size()) - 1);
    if (value >= 0) {
        FButtons[std::size_t(value)]->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    if (QAbstractButton* checked = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
    }
}

QRadioButton* TRadioGroup::Button(int index) const {
    if (index < 0 || index >= int(FButtons.size()))
        return nullptr;
    return FButtons[std::size_t(index)];
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        ArrangeButtons();
}

// Columns of equal width inside the frame; the rows share its height.
void TRadioGroup::ArrangeButtons() {
    if (FButtons.empty())
        return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect inside =
        style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this)
            .adjusted(5, 0, -2, 0);
    const int count = int(FButtons.size());
    // Rounded up: 7 items in 3 columns give 3 per column, placed 3, 3 and 1.
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int columnWidth = inside.width() / FColumns;
    const int rowHeight = inside.height() / perColumn;
    // Half the pixels left over by the division go above: 4 rows in 50 pixels are 12 high and
    // start 1 lower.
    const int top = inside.top() + (inside.height() % perColumn) / 2;
    for (int index = 0; index < count; ++index) {
        FButtons[std::size_t(index)]->setGeometry(inside.left() + (index / perColumn) * columnWidth,
                                                  top + (index % perColumn) * rowHeight,
                                                  columnWidth, rowHeight);
    }
}

} // namespace ostrel
