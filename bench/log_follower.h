#pragma once

#include "bench/bench_io.h"
#include "platform/files.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace ostrel::bench {

// Follows a growing log from a thread of its own and notes when the content of each line
// first shows in it. Line breaks are not counted: the engine adds its own after every chunk.
class LogFollower {
public:
    static constexpr Steady::time_point NotArrived = Steady::time_point::max();

    // `contentEnds[i]`: content bytes up to the end of line i. `finished` runs on the
    // follower's thread once every line has arrived or the file cannot be read.
    LogFollower(const QString& path, std::vector<std::int64_t> contentEnds,
                std::function<void()> finished);
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    // Ends the watch; only then may the results below be read.
    void Stop();
    const std::vector<Steady::time_point>& Arrivals() const { return FArrivals; }
    int Error() const { return FError; }

private:
    void Follow(const std::stop_token& stop);
    bool ReadNewBytes(std::int64_t& content);
    bool DrainNotifications();

    FileHandle FFile;
    FileHandle FNotify;
    std::vector<std::int64_t> FContentEnds;
    std::vector<Steady::time_point> FArrivals;
    std::function<void()> FFinished;
    std::vector<char> FBuffer = std::vector<char>(1 << 16);
    int FError = 0;
    std::jthread FThread; // last: stopped and joined before the members it uses go
};

} // namespace ostrel::bench
