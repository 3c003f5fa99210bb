#pragma once

#include <QString>

#include <cstdint>

namespace ostrel {

// A message number agreed on by name: the same name (in any letter case) gives the same
// number for the whole run, different names different numbers in 0xC000..0xFFFF. Zero for an
// empty name or once the range is used up. Safe to call from any thread.
std::uint32_t RegisterWindowMessage(const QString& name);

} // namespace ostrel
