#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ostrel {

// SIGTERM, SIGINT and SIGHUP (the terminal or session that started the program went away),
// turned into a call on the main loop, so that the program ends as if its window had been
// closed rather than in the middle of a write.
class TerminationSignals final : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;

private:
    struct PreviousActions; // what each signal did before; given back at the end

    std::function<void(int)> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<PreviousActions> FPrevious;
};

} // namespace ostrel
