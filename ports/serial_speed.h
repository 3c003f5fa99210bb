#pragma once

#include <cstdint>

namespace ostrel {

// The rate a line really runs at, also one outside the classic table of termios. Kept apart
// because the kernel's termios2 header cannot share a translation unit with <termios.h>; no
// system type crosses here.

// The output rate the open terminal `descriptor` runs at: 0, or the errno value (ENOTSUP
// when this build has no way to read an arbitrary rate).
int GetBaudRate(int descriptor, std::uint32_t* rate);

} // namespace ostrel
