/*
 * Builds a one-way flag on an eventfd: Set makes its zero counter non-zero, which poll reports as
 * readable to IsSet and to waits on Descriptor().
 */
#include "sync_event.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

std::unique_ptr<ManualResetEvent> ManualResetEvent::Create() {
    const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor == -1)
        return nullptr;
    return std::make_unique<ManualResetEvent>(Key{}, descriptor);
}

ManualResetEvent::~ManualResetEvent() {
    ::close(FDescriptor);
}

void ManualResetEvent::Set() {
    // Nobody ever reads the counter, so the descriptor stays readable from now on.
    const std::uint64_t one = 1;
    // A repeated Set only raises the counter, so it changes nothing a waiter sees.
    while (::write(FDescriptor, &one, sizeof one) == -1 && errno == EINTR) {
    }
}

// The zero timeout makes this a query that never sleeps.
bool ManualResetEvent::IsSet() const {
    pollfd waiting{FDescriptor, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&waiting, 1, 0)) == -1 && errno == EINTR) {
    }
    return ready > 0 && (waiting.revents & POLLIN);
}

} // namespace ostrel
