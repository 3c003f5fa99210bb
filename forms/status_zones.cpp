#include "status_zones.h"

#include "forms/main_status_bar.h"

namespace ostrel {

namespace {

struct ZoneRange {
    int First;
    int Last;
    TStatusZone Zone;
};

// At the design's panel widths.
constexpr std::array<ZoneRange, 7> Zones = {{
    {0, 129, TStatusZone::State},
    {131, 179, TStatusZone::Time},
    {181, 242, TStatusZone::Date},
    {244, 412, TStatusZone::LogFile},
    {414, 432, TStatusZone::HomePage},
    {434, 452, TStatusZone::Mail},
    {454, 472, TStatusZone::About},
}};

} // namespace

TStatusZone StatusZoneAt(int x, const std::array<int, 7>& panelWidths) {
    // A zone's first pixel moves with its panel's left edge, its last with the right edge.
    int left = 0;
    int designLeft = 0;
    for (std::size_t panel = 0; panel < Zones.size(); ++panel) {
        const int right = left + panelWidths.at(panel);
        const int designRight = designLeft + TMainStatusBar::PanelWidths.at(panel);
        const ZoneRange& range = Zones.at(panel);
        if (x >= range.First + left - designLeft && x <= range.Last + right - designRight)
            return range.Zone;
        left = right;
        designLeft = designRight;
    }
    return TStatusZone::None;
}

} // namespace ostrel
