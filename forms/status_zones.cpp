#include "status_zones.h"

#include <array>

namespace ostrel {

namespace {

struct ZoneRange {
    int First;
    int Last;
    TStatusZone Zone;
};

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

TStatusZone StatusZoneAt(int x) {
    for (const ZoneRange& range : Zones) {
        if (x >= range.First && x <= range.Last)
            return range.Zone;
    }
    return TStatusZone::None;
}

} // namespace ostrel
