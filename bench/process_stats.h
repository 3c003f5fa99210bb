#pragma once

#include <chrono>
#include <cstdint>

#include <sys/types.h>

namespace ostrel::bench {

// Figures of another running process, from /proc; they raise std::runtime_error when the
// process has gone.
struct ProcessStats {
    std::chrono::nanoseconds Cpu{}; // user plus system time, all threads
    std::int64_t Resident = 0;      // VmRSS, bytes
    std::int64_t PeakResident = 0;  // VmHWM, bytes
    std::int64_t PageFaults = 0;    // minor and major, all threads
};

ProcessStats StatsOf(pid_t pid);

// True when the process has `path` open.
bool HasOpen(pid_t pid, const char* path);

} // namespace ostrel::bench
