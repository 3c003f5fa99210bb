/*
 * Fills the editable baud rate list and converts between its field and a stored choice.
 * FillSpeedList has to run first: it keeps each rate's table index as item data, which ShowSpeed
 * searches for and ChosenSpeed returns, so sorting the rates leaves the stored indexes valid.
 */
#include "setup_speed.h"

#include "ports/port_choices.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>

#include <algorithm>
#include <numeric>
#include <vector>

namespace ostrel {

namespace {

// Rates a line driver may be asked for by number; beyond that no adapter runs.
constexpr int HighestTypedRate = 20'000'000;

} // namespace

void FillSpeedList(QComboBox& list) {
    std::vector<int> order(BaudRateChoices.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [](int one, int other) {
        return BaudRateChoices[std::size_t(one)].Value < BaudRateChoices[std::size_t(other)].Value;
    });
    for (const int index : order)
        list.addItem(PortChoiceLabel(BaudRateChoices[std::size_t(index)]), index);
    list.setEditable(true);
    list.setInsertPolicy(QComboBox::NoInsert);
    list.setCompleter(nullptr);
    list.setValidator(new QIntValidator(1, HighestTypedRate, &list));
}

void ShowSpeed(QComboBox& list, const TChosenSpeed& speed) {
    if (speed.Custom > 0) {
        const int item = list.findText(QString::number(speed.Custom));
        // A rate outside the list gives -1, which clears the field, so its text has to be set
        // afterwards.
        list.setCurrentIndex(item);
        if (item < 0)
            list.setEditText(QString::number(speed.Custom));
        return;
    }
    list.setCurrentIndex(list.findData(speed.Index));
    if (list.currentIndex() < 0)
        list.setEditText({});
}

TChosenSpeed ChosenSpeed(const QComboBox& list) {
    const QString typed = list.currentText().trimmed();
    if (typed.isEmpty())
        return {};
    // The text decides, not currentIndex(), which can still point at the item picked before
    // typing. Text that is neither listed nor a positive number gives no choice.
    const int item = list.findText(typed);
    if (item >= 0)
        return {list.itemData(item).toInt(), 0};
    bool number = false;
    const int rate = typed.toInt(&number);
    return number && rate > 0 ? TChosenSpeed{-1, rate} : TChosenSpeed{};
}

} // namespace ostrel
