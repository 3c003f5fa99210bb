#include "memo_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace ostrel {

TMemoScrollBar::Look TMemoScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        option.sliderPosition <= option.minimum, option.sliderPosition >= option.maximum};
}

bool TMemoScrollBar::LookChanged() const {
    // A style whose bar shows itself for a while at each change must be told of every one.
    return style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) ||
           FDrawn != CurrentLook();
}

void TMemoScrollBar::sliderChange(SliderChange change) {
    if (change == SliderOrientationChange) {
        QScrollBar::sliderChange(change);
    } else if (FTogether) {
        FChanged = true;
    } else if (LookChanged()) {
        QScrollBar::sliderChange(change);
    }
}

void TMemoScrollBar::paintEvent(QPaintEvent* event) {
    FDrawn = CurrentLook();
    QScrollBar::paintEvent(event);
}

} // namespace ostrel
