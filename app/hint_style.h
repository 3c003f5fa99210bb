#pragma once

#include <QProxyStyle>

namespace ostrel {

// Tool tips (hints) appear after a short rest of the pointer, quicker than the toolkit's own.
class HintDelayStyle final : public QProxyStyle {
public:
    static constexpr int HintPause = 250; // ms

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace ostrel
