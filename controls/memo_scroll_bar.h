#pragma once

#include <QRect>
#include <QScrollBar>

#include <optional>

namespace ostrel {

// The memo's scroll bar, drawn again only when what it shows changes. Lines pouring in move
// its range and value at every frame while its handle, already as small as it gets and at
// the bottom, stays on the same pixels; each drawing of a gradient handle as tall as the
// window is split into pieces for other threads and waited for.
class TMemoScrollBar : public QScrollBar {
public:
    explicit TMemoScrollBar(QWidget* parent = nullptr) : QScrollBar(Qt::Vertical, parent) {}

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style draws from the range and value: the handle's place, and whether the
    // ends are reached (the arrows may be greyed).
    struct Look {
        QRect Handle;
        bool AtMinimum = false;
        bool AtMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    std::optional<Look> FDrawn; // at the last paint
};

} // namespace ostrel
