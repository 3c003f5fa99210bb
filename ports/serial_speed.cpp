#include "serial_speed.h"

// Only the kernel's own termios header knows termios2; it must not meet <termios.h>.
#if __has_include(<asm/termbits.h>)
#include <asm/termbits.h>
#endif

#include <cerrno>
#include <sys/ioctl.h>

namespace ostrel {

#ifdef TCGETS2

namespace {

int GetTermios2(int descriptor, termios2& settings) {
    while (::ioctl(descriptor, TCGETS2, &settings) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

// The kernel keeps c_ospeed current whichever way the rate was set.
int GetBaudRate(int descriptor, std::uint32_t* rate) {
    termios2 settings{};
    if (const int error = GetTermios2(descriptor, settings); error != 0)
        return error;
    *rate = settings.c_ospeed;
    return 0;
}

#else

// Without termios2 there is no rate by number to read.
int GetBaudRate(int, std::uint32_t*) {
    return ENOTSUP;
}

#endif

} // namespace ostrel
