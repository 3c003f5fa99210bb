#include "controls/check_group_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace ostrel {

namespace {

QList<QWidget*> ChildWidgets(const QWidget* control) {
    QList<QWidget*> widgets;
    for (QObject* child : control->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widgets.push_back(widget);
    return widgets;
}

// Labels stand for the controls without a window of their own, which enable propagation skips.
bool IsWindowed(const QWidget* control) {
    return qobject_cast<const QLabel*>(control) == nullptr;
}

// The widget's own flag: Qt's isEnabled() is also false while any ancestor is disabled.
bool OwnEnabled(const QWidget* control) {
    return !control->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

TCheckCustomGroupBox::TCheckCustomGroupBox(QWidget* parent) : QGroupBox(parent) {
    FCheckBox = new TXCheckBox(this);
    // stateChanged, unlike clicked, also fires when code changes the box.
    connect(FCheckBox, &QCheckBox::stateChanged, this, [this] { CheckBoxClick(FCheckBox); });
    FCheckBox->setChecked(true);
    FCheckBox->setGeometry(kCaptionLeft, 0, 18, 17);
    FCheckBox->setLayoutDirection(Qt::LeftToRight);
    // Hides the frame line that runs behind the caption.
    FCheckBox->setAutoFillBackground(true);
    setTitle(QString());
}

TLeftRight TCheckCustomGroupBox::BoxAlignment() const {
    return FCheckBox->layoutDirection() == Qt::RightToLeft ? TLeftRight::taLeftJustify
                                                           : TLeftRight::taRightJustify;
}

void TCheckCustomGroupBox::SetBoxAlignment(TLeftRight value) {
    // Set either way, so that a right-to-left group does not flip the caption box.
    FCheckBox->setLayoutDirection(value == TLeftRight::taLeftJustify ? Qt::RightToLeft
                                                                     : Qt::LeftToRight);
}

void TCheckCustomGroupBox::SetCaption(const QString& value) {
    if (TextWidth(value) + kCaptionLeft + kFitMargin < width()) {
        FCheckBox->setText(value);
        AdjustCheckBoxWidth();
    }
}

void TCheckCustomGroupBox::SetChecked(bool value) {
    FCheckBox->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    CheckBoxClick(this);
}

void TCheckCustomGroupBox::SetCheckedEnables(bool value) {
    FCheckedEnables = value;
    if (isEnabled())
        CheckBoxClick(this);
}

void TCheckCustomGroupBox::CheckBoxClick(QObject* /*sender*/) {
    if (FOnClick)
        FOnClick(this);
    const bool enable = ChildrenEnabled();
    // Direct children only: Qt greys the grandchildren through their parents.
    for (QWidget* child : ChildWidgets(this))
        if (qobject_cast<TXCheckBox*>(child) == nullptr)
            child->setEnabled(enable);
    if (FOnCheckBoxClick)
        FOnCheckBoxClick(this);
}

void TCheckCustomGroupBox::PropagateEnable(QWidget* control, bool enable) {
    const QList<QWidget*> children = ChildWidgets(control);
    if (!children.isEmpty()) {
        if (control == this)
            FCheckBox->setEnabled(isEnabled() || ChildrenEnabled() || enable);
        for (QWidget* child : children)
            if (IsWindowed(child) && ChildrenEnabled())
                PropagateEnable(child, enable);
        return;
    }
    auto* group = qobject_cast<TCheckCustomGroupBox*>(control->parentWidget());
    if (group == nullptr || group->ChildrenEnabled())
        control->setEnabled(enable);
    else if (qobject_cast<TXCheckBox*>(control) != nullptr && OwnEnabled(group))
        control->setEnabled(enable);
}

void TCheckCustomGroupBox::AdjustCheckBoxWidth() {
    FCheckBox->resize(TextWidth(FCheckBox->text()) + kBoxWidth, FCheckBox->height());
    FCheckBox->update();
}

void TCheckCustomGroupBox::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        CMFontChanged();
    else if (event->type() == QEvent::EnabledChange)
        CMEnabledChanged();
}

void TCheckCustomGroupBox::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The frame's top edge runs behind the middle of the caption box, as a title's would.
    option.rect.setTop(FCheckBox->geometry().center().y());
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

void TCheckCustomGroupBox::CMFontChanged() {
    // The line height of the group's font: what the text "ZZ" measures.
    FCheckBox->setGeometry(FCheckBox->x(), 0, FCheckBox->width(), QFontMetrics(font()).height());
    AdjustCheckBoxWidth();
}

void TCheckCustomGroupBox::CMEnabledChanged() {
    // Qt also reports the changes an ancestor causes; only the group's own ones propagate. An own
    // disable leaves the group force-disabled; an own enable follows a propagated disable.
    const bool enable = isEnabled();
    const bool own = enable ? !FPropagatedEnabled : !OwnEnabled(this);
    if (!own)
        return;
    FPropagatedEnabled = enable;
    PropagateEnable(this, enable);
}

int TCheckCustomGroupBox::TextWidth(const QString& text) const {
    return QFontMetrics(font()).horizontalAdvance(text);
}

} // namespace ostrel
