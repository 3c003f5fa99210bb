#pragma once

#include <QRect>
#include <QScrollBar>

#include <optional>
#include <utility>

namespace ostrel {

// The memo's scroll bar, drawn again only when what it shows changes. Lines pouring in move
// its range and value at every frame while its handle, already as small as it gets and at
// the bottom, stays on the same pixels; each drawing of a gradient handle as tall as the
// window is split into pieces for other threads and waited for.
class TMemoScrollBar : public QScrollBar {
public:
    explicit TMemoScrollBar(QWidget* parent = nullptr) : QScrollBar(Qt::Vertical, parent) {}

    // Range and value set one after the other are drawn as where they end: a bar that
    // follows the end is not at it between the two.
    template <typename Changes> void ChangeTogether(Changes&& changes) {
        FTogether = true;
        FChanged = false;
        std::forward<Changes>(changes)();
        FTogether = false;
        if (FChanged && LookChanged())
            QScrollBar::sliderChange(SliderValueChange);
    }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style draws from the range and value: the handle's place, and whether the
    // ends are reached (a style may grey an arrow there).
    struct Look {
        QRect Handle;
        bool AtMinimum = false;
        bool AtMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    bool LookChanged() const;

    std::optional<Look> FDrawn; // at the last paint
    bool FTogether = false;
    bool FChanged = false;
};

} // namespace ostrel
