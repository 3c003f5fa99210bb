#pragma once

#include <QVariant>

class QWidget;

namespace ostrel {

// The value a settings control holds: Checked of a check box or check group box (bool),
// ItemIndex of a radio group or list (int, -1 for none), Text of an edit (QString).
QVariant ControlValue(const QWidget* control);
// A list given an index outside its items shows no selection; a radio group clamps it.
void SetControlValue(QWidget* control, const QVariant& value);

} // namespace ostrel
