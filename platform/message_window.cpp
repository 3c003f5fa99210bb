#include "message_window.h"

#include <QCoreApplication>
#include <QEvent>

namespace ostrel {

namespace {

const QEvent::Type WakeType = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

QtMessageWindow::QtMessageWindow(Handler deliver, Handler discard, QObject* parent)
    : QObject(parent), FDeliver(std::move(deliver)), FDiscard(std::move(discard)) {}

QtMessageWindow::~QtMessageWindow() {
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
    bool wasEmpty;
    {
        const std::lock_guard guard(FLock);
        wasEmpty = FQueue.empty();
        FQueue.push_back({msg, wParam, lParam});
    }
    // One wake stands for the whole queue; each delivery posts the next one.
    if (wasEmpty)
        Wake();
}

void QtMessageWindow::Wake() {
    QCoreApplication::postEvent(this, new QEvent(WakeType));
}

bool QtMessageWindow::event(QEvent* event) {
    if (event->type() != WakeType)
        return QObject::event(event);
    WindowMessage message;
    bool more;
    {
        const std::lock_guard guard(FLock);
        if (FQueue.empty())
            return true;
        message = FQueue.front();
        FQueue.pop_front();
        more = !FQueue.empty();
    }
    // Woken before the handler runs, so that a loop the handler itself runs (a message box)
    // goes on delivering, as a window's messages do.
    if (more)
        Wake();
    if (FDeliver)
        FDeliver(message);
    return true;
}

} // namespace ostrel
