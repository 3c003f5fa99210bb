#pragma once

#include <QObject>

class QSocketNotifier;

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ostrel {

struct WindowMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
};

// A target for messages posted from any thread and handled, one at a time and in the
// order they were posted, on the thread that owns the window (the main thread).
class MessageWindow {
public:
    virtual ~MessageWindow() = default;
    // Never blocks and never runs the handler on the caller's stack.
    virtual void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

class QtMessageWindow final : public QObject, public MessageWindow {
public:
    using Handler = std::function<void(const WindowMessage&)>;

    // `discard` receives the messages still queued when the window goes away, so that
    // whatever they carry can be released.
    explicit QtMessageWindow(Handler deliver, Handler discard = {}, QObject* parent = nullptr);
    ~QtMessageWindow() override;

    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    // Hands every queued message to the handler now, in order.
    void DeliverAll();

private:
    void Wake();
    void DeliverNext();
    std::optional<WindowMessage> TakeNext(bool* more);

    Handler FDeliver;
    Handler FDiscard;
    // Written by posters, watched by the main loop: no object crosses the threads but the
    // messages themselves, and those under our own lock.
    int FWake = -1;
    std::unique_ptr<QSocketNotifier> FWakeNotifier;
    std::mutex FLock;
    std::deque<WindowMessage> FQueue;
};

} // namespace ostrel
