#pragma once

#include <cstdint>

namespace ostrel {

// Whether waiting may mend a port that did not open: a device that is not there yet may come,
// one that another program holds may be let go. A permission, a path that is no port or a
// setting the line refuses stay as they are.
enum class PortAbsence : std::uint8_t { None, Missing, Busy };

} // namespace ostrel
