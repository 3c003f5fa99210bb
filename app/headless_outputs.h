#pragma once

#include "app/headless_metrics.h"
#include "app/headless_view.h"
#include "app/service_status.h"
#include "desktop/service_notifier.h"
#include "engine/lost_bytes_state.h"

#include <optional>

namespace ostrel {

class Recording;
struct ProgramOptions;
struct ProgramPaths;

// Where a recording without a window shows itself: standard error, the service manager's
// status and watchdog, and the metrics file when --metrics names one. Set as the engine's
// view; must go before the recording.
class HeadlessOutputs {
public:
    HeadlessOutputs(Recording& recording, const ProgramPaths& paths, const ProgramOptions& options);
    HeadlessOutputs(const HeadlessOutputs&) = delete;
    HeadlessOutputs& operator=(const HeadlessOutputs&) = delete;

    // Recording has started, with its port open or waiting for its device.
    void Ready();
    // The stop has begun.
    void Stopping() { FService.Stopping(); }
    // The recorder runs no more, also after a start that failed: the metrics say so.
    void Stopped();

private:
    HeadlessView FView;
    const ServiceNotifier FNotifier;
    ServiceStatusView FService;
    const TLostBytesState FKept;
    std::optional<HeadlessMetrics> FMetrics;
};

} // namespace ostrel
