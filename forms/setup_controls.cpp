/*
 * Moves a setting's value between a QVariant and the widget that edits it, so the dialog can loop
 * over its settings without knowing control types. Each function tries the supported types in turn
 * with qobject_cast and uses the first match. Both chains cover the same types, so a value read
 * from a control can be written back to it.
 */
#include "setup_controls.h"

#include "controls/check_group_box.h"
#include "controls/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace ostrel {

QVariant ControlValue(const QWidget* control) {
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked();
    if (const auto* group = qobject_cast<const TCheckGroupBox*>(control))
        return group->Checked();
    if (const auto* radios = qobject_cast<const TRadioGroup*>(control))
        return radios->ItemIndex();
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentIndex();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    // Where assertions are compiled out, an unsupported or null control yields an invalid
    // QVariant.
    Q_ASSERT_X(false, "ControlValue", "not a settings control");
    return {};
}

void SetControlValue(QWidget* control, const QVariant& value) {
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(value.toBool());
    } else if (auto* group = qobject_cast<TCheckGroupBox*>(control)) {
        group->SetChecked(value.toBool());
    } else if (auto* radios = qobject_cast<TRadioGroup*>(control)) {
        radios->SetItemIndex(value.toInt());
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        const int index = value.toInt();
        // With three items, 2 selects the last, while 3 or -5 becomes -1.
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value.toString());
    } else {
        Q_ASSERT_X(false, "SetControlValue", "not a settings control");
    }
}

} // namespace ostrel
