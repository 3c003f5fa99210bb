#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// Received bytes and lines, as today's figures count them.
struct TDayCount {
    std::int64_t Bytes = 0;
    std::int64_t Lines = 0;
    bool operator==(const TDayCount&) const = default;
};

// What the log open at `descriptor` holds of received lines between the offsets `from` and
// `to`: each line as line_ends.h ends it, with its bytes less its time stamp. The lines the
// program writes itself (event lines, lost-bytes marks) and the port's reports are no
// received lines. A last line without its end counts too: the run that opens the log ends
// it. Nothing when the file cannot be read.
std::optional<TDayCount> CountLoggedLines(int descriptor, std::int64_t from, std::int64_t to);

} // namespace ostrel
