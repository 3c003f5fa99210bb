#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include <signal.h>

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

// Held while a worker thread is started, so that it is born with SIGTERM, SIGINT and SIGHUP
// blocked: the kernel then hands them to the main thread, whose loop takes them. A worker
// parked in a long wait would otherwise get one and, under a sanitizer that runs handlers
// only at its own safe points, hold it for good. A signal that comes meanwhile waits.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    sigset_t FPrevious;
};

} // namespace ostrel
