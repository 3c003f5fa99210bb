#pragma once

#include <cstdint>

namespace ostrel {

// From the worker threads to the component's window.
inline constexpr std::uint32_t WM_COMM_DATA = 1025;   // wParam count, lParam block
inline constexpr std::uint32_t WM_COMM_HANGUP = 1026; // a thread gave up
// To the writer thread's queue.
inline constexpr std::uint32_t WM_COMM_WRITE = 1025; // wParam count, lParam block

// Written where the driver has closed the port under a thread.
inline constexpr char InvalidHandleText[] =
    "ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port.";

} // namespace ostrel
