#pragma once

#include <cstdint>

namespace ostrel {

// Line rates beyond the classic table of termios. Kept apart because the kernel's termios2
// header cannot share a translation unit with <termios.h>; no system type crosses here.

// Sets input and output rate of the open terminal `descriptor` to exactly `rate` bits per
// second, leaving every other setting alone. 0, or the errno value of the failure
// (ENOTSUP when this build has no way to ask for an arbitrary rate).
int SetBaudRate(int descriptor, std::uint32_t rate);

// The output rate the terminal runs at: 0, or the errno value (ENOTSUP as above).
int GetBaudRate(int descriptor, std::uint32_t* rate);

} // namespace ostrel
