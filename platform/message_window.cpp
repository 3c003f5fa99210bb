/*
 * Carries messages from posting threads to a handler on the window's own thread. Post queues a
 * message under the lock and then signals an eventfd; the notifier watching it runs DeliverNext,
 * which takes the signal and hands over one message. The queue alone says what is pending, so a
 * signal that finds it empty does nothing. Messages still queued at destruction go to the discard
 * handler.
 */
#include "message_window.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

QtMessageWindow::QtMessageWindow(Handler deliver, Handler discard, QObject* parent)
    : QObject(parent), FDeliver(std::move(deliver)), FDiscard(std::move(discard)),
      FWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (FWake == -1)
        return; // out of descriptors: Wake() falls back to Qt's own queue
    FWakeNotifier = std::make_unique<QSocketNotifier>(FWake, QSocketNotifier::Read);
    connect(FWakeNotifier.get(), &QSocketNotifier::activated, this, [this] { DeliverNext(); });
}

QtMessageWindow::~QtMessageWindow() {
    // The notifier goes before the descriptor is closed, so that it does not watch a closed or
    // reused number.
    FWakeNotifier.reset();
    if (FWake != -1)
        ::close(FWake);
    std::deque<WindowMessage> left;
    {
        const std::lock_guard guard(FLock);
        left.swap(FQueue);
    }
    if (FDiscard) {
        for (const WindowMessage& message : left)
            FDiscard(message);
    }
}

void QtMessageWindow::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        const std::lock_guard guard(FLock);
        FQueue.push_back({msg, wParam, lParam});
    }
    Wake();
}

void QtMessageWindow::Wake() {
    if (FWake == -1) {
        QMetaObject::invokeMethod(
            this, [this] { DeliverNext(); }, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t one = 1;
    while (::write(FWake, &one, sizeof one) == -1 && errno == EINTR) {
    }
}

// The lock is let go on return, before the caller runs a handler, so a handler may call Post
// without a deadlock.
std::optional<WindowMessage> QtMessageWindow::TakeNext(bool* more) {
    const std::lock_guard guard(FLock);
    if (FQueue.empty())
        return std::nullopt;
    const WindowMessage message = FQueue.front();
    FQueue.pop_front();
    *more = !FQueue.empty();
    return message;
}

void QtMessageWindow::DeliverAll() {
    bool more = false;
    while (const std::optional<WindowMessage> message = TakeNext(&more)) {
        if (FDeliver)
            FDeliver(*message);
    }
}

void QtMessageWindow::DeliverNext() {
    std::uint64_t count;
    // One read takes the whole count and resets it: three posts may leave a single signal, so the
    // other two messages need the Wake below.
    while (FWake != -1 && ::read(FWake, &count, sizeof count) == -1 && errno == EINTR) {
    }
    bool more = false;
    const std::optional<WindowMessage> message = TakeNext(&more);
    if (!message)
        return;
    // Woken again before the handler runs, so that a loop the handler itself runs (a message
    // box) goes on delivering, as a window's messages do.
    if (more)
        Wake();
    if (FDeliver)
        FDeliver(*message);
}

} // namespace ostrel
