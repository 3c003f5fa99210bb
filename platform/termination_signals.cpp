#include "termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr std::array HandledSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a pipe; everything else happens on the main loop. One
// pipe for the process, as signal dispositions are per process.
int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

struct TerminationSignals::PreviousActions {
    std::array<struct sigaction, HandledSignals.size()> Actions{};
    std::array<bool, HandledSignals.size()> Taken{};
};

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : FOnSignal(std::move(onSignal)), FPrevious(std::make_unique<PreviousActions>()) {
    if (SignalPipe[0] == -1 && ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // no pipe: the signals keep their default action
    FNotifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char number;
        while (::read(SignalPipe[0], &number, 1) == 1) {
            if (FOnSignal)
                FOnSignal(number);
        }
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        const int signal = HandledSignals[i];
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        // Started with nohup, or in the background of a script: the starter chose to keep the
        // program alive through a hang-up or an interrupt, so that choice stands.
        if (signal != SIGTERM && previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signal, &action, &FPrevious->Actions[i]) == 0)
            FPrevious->Taken[i] = true;
    }
}

TerminationSignalsHeld::TerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : HandledSignals)
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &FPrevious);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr);
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        if (FPrevious->Taken[i])
            ::sigaction(HandledSignals[i], &FPrevious->Actions[i], nullptr);
    }
}

} // namespace ostrel
