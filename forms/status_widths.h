#pragma once

#include "forms/main_status_bar.h"

class QFontMetrics;

namespace ostrel {

// The status bar's panel widths for the font in use: the design's widths were measured for
// another font, so the state, time and date panels grow to hold their own texts, taking the
// room from the log file's panel, whose hint has the whole name. A link panel that leads
// nowhere takes no room: the log file's panel gets it. The bar keeps its width.
struct TLinkPanels {
    bool HomePage = true;
    bool Mail = true;
};
TMainStatusBar::TPanelWidths StatusPanelWidths(const QFontMetrics& metrics, TLinkPanels links);

} // namespace ostrel
