#pragma once

#include <QCheckBox>
#include <QGroupBox>

#include <functional>

namespace ostrel {

// The caption box of a check group box; its class tells it apart from the group's other children.
class TXCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

// On which side of the small box the caption text stands.
enum class TLeftRight { taLeftJustify, taRightJustify };

// A group box whose caption is a check box: ticking it enables the direct children (or disables
// them, when CheckedEnables is false). The group's own title stays empty.
class TCheckCustomGroupBox : public QGroupBox {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TCheckCustomGroupBox(QWidget* parent = nullptr);

    TXCheckBox* CheckBox() const { return FCheckBox; }

    TLeftRight BoxAlignment() const;
    void SetBoxAlignment(TLeftRight value);

    QString Caption() const { return FCheckBox->text(); }
    // Ignored when the text would not fit beside the box within the group's width.
    void SetCaption(const QString& value);

    // Only a fully checked box counts as checked.
    bool Checked() const { return FCheckBox->checkState() == Qt::Checked; }
    void SetChecked(bool value);

    bool CheckedEnables() const { return FCheckedEnables; }
    void SetCheckedEnables(bool value);

    const TNotifyEvent& OnCheckBoxClick() const { return FOnCheckBoxClick; }
    void SetOnCheckBoxClick(TNotifyEvent handler) { FOnCheckBoxClick = std::move(handler); }

    // Raised at the start of every CheckBoxClick.
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

    bool ChildrenEnabled() const { return Checked() == FCheckedEnables; }

protected:
    virtual void CheckBoxClick(QObject* sender);
    virtual void PropagateEnable(QWidget* control, bool enable);
    void AdjustCheckBoxWidth();

    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CMFontChanged();
    void CMEnabledChanged();
    int TextWidth(const QString& text) const;

    static constexpr int kCaptionLeft = 6;
    // A caption fits while its text, the left gap and this much more stay inside the group.
    static constexpr int kFitMargin = 19;
    // What the caption box needs beside its text: the small box and the gaps around it.
    static constexpr int kBoxWidth = 21;

    TXCheckBox* FCheckBox = nullptr;
    bool FCheckedEnables = true;
    // The enabled state last handed to PropagateEnable, to tell the group's own enable changes
    // from those Qt reports when an ancestor is disabled or enabled.
    bool FPropagatedEnabled = true;
    TNotifyEvent FOnCheckBoxClick;
    TNotifyEvent FOnClick;
};

class TCheckGroupBox : public TCheckCustomGroupBox {
    Q_OBJECT
public:
    using TCheckCustomGroupBox::TCheckCustomGroupBox;
};

} // namespace ostrel
