#pragma once

#include <array>

namespace ostrel {

// What lies under the pointer on the main window's status bar. The zones follow the panels,
// leaving out the pixel at each panel border; panels of other widths than the design's move
// their zones' edges with them.
enum class TStatusZone { None, State, Time, Date, LogFile, HomePage, Mail, About };

TStatusZone StatusZoneAt(int x, const std::array<int, 7>& panelWidths);

} // namespace ostrel
