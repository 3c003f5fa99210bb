#pragma once

#include "platform/termination_signals.h"

#include <functional>

namespace ostrel {

// SIGTERM, SIGINT and SIGHUP, taken over from the run's first moment so that one during
// start-up is not fatal. They are handled on the main loop, by then with what they close in
// place; what they do is set once there is something to close.
class StopRequests {
public:
    StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    void SetAction(std::function<void()> action) { FAction = std::move(action); }

private:
    std::function<void()> FAction;
    TerminationSignals FSignals;
};

} // namespace ostrel
