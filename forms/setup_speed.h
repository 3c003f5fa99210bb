#pragma once

class QComboBox;

namespace ostrel {

// The speed list of the settings dialog: the rates in ascending order, each item holding the
// index the settings file stores (the stored order is the order rates were added in), and a
// field that takes any other rate typed in.
void FillSpeedList(QComboBox& list);

struct TChosenSpeed {
    int Index = -1; // the stored index, -1 for none
    int Custom = 0; // a typed rate not in the list, 0 for none
};

// A typed rate above 0 shows as typed; otherwise the item of the stored index, or nothing.
void ShowSpeed(QComboBox& list, const TChosenSpeed& speed);
// What the field holds: a rate of the list (typed or picked) is stored by its index, another
// rate as typed; an empty field is no choice.
TChosenSpeed ChosenSpeed(const QComboBox& list);

} // namespace ostrel
