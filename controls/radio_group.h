#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace ostrel {

// A group box of radio buttons, one per item, filled column by column. ItemIndex -1 means
// that no button is checked.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    const QStringList& Items() const { return FItems; }
    // Makes one button per item; no item is selected afterwards.
    void SetItems(const QStringList& items);

    int Columns() const { return FColumns; }
    // At least one column.
    void SetColumns(int value);

    int ItemIndex() const;
    // An index below -1 is taken as -1, one past the last item as the last item.
    void SetItemIndex(int value);

    // The button of an item, or nullptr for an index outside the items.
    QRadioButton* Button(int index) const;

signals:
    // The user chose an item.
    void Clicked(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ArrangeButtons();

    QStringList FItems;
    int FColumns = 1;
    QButtonGroup* FGroup;
    std::vector<QRadioButton*> FButtons;
};

} // namespace ostrel
