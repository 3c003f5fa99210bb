#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ostrel {

// SIGTERM and SIGINT, turned into a call on the main loop, so that the program ends as if
// its window had been closed rather than in the middle of a write.
class TerminationSignals final : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;

private:
    std::function<void(int)> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

} // namespace ostrel
