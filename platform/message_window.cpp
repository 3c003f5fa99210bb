#include "message_window.h"

#include <QCoreApplication>
#include <QEvent>

namespace ostrel {

namespace {

const QEvent::Type PostedMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage final : public QEvent {
public:
    PostedMessage(const WindowMessage& message,
                  std::shared_ptr<const QtMessageWindow::Handler> discard)
        : QEvent(PostedMessageType), FMessage(message), FDiscard(std::move(discard)) {}

    // Qt deletes events that were never delivered; hand those back for release.
    ~PostedMessage() override {
        if (!FDelivered && FDiscard && *FDiscard)
            (*FDiscard)(FMessage);
    }

    const WindowMessage& Message() const { return FMessage; }
    void MarkDelivered() { FDelivered = true; }

private:
    WindowMessage FMessage;
    std::shared_ptr<const QtMessageWindow::Handler> FDiscard;
    bool FDelivered = false;
};

} // namespace

QtMessageWindow::QtMessageWindow(Handler deliver, Handler discard, QObject* parent)
    : QObject(parent), FDeliver(std::move(deliver)),
      FDiscard(std::make_shared<const Handler>(std::move(discard))) {}

QtMessageWindow::~QtMessageWindow() {
    // Release what is still queued now, while the discard handler's owner is alive.
    QCoreApplication::removePostedEvents(this, PostedMessageType);
}

void QtMessageWindow::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // postEvent is thread-safe and keeps the posting order for one receiver.
    QCoreApplication::postEvent(this, new PostedMessage({msg, wParam, lParam}, FDiscard));
}

bool QtMessageWindow::event(QEvent* event) {
    if (event->type() != PostedMessageType)
        return QObject::event(event);
    auto* posted = static_cast<PostedMessage*>(event);
    posted->MarkDelivered();
    if (FDeliver)
        FDeliver(posted->Message());
    return true;
}

} // namespace ostrel
