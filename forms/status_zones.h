#pragma once

namespace ostrel {

// What lies under the pointer on the main window's status bar. The zones follow the panels,
// leaving out the pixel at each panel border.
enum class TStatusZone { None, State, Time, Date, LogFile, HomePage, Mail, About };

TStatusZone StatusZoneAt(int x);

} // namespace ostrel
