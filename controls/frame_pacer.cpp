/*
 * Collects redraw requests by slot: Request marks a slot and starts the timer unless it is
 * running, and the timer's event calls RunFrame, which draws the marked slots in order of
 * registration.
 */
#include "frame_pacer.h"

#include <QTimerEvent>

#include <algorithm>

namespace ostrel {

int TFramePacer::Register(std::function<void()> draw) {
    FParts.push_back({std::move(draw), false});
    return int(FParts.size()) - 1;
}

void TFramePacer::Request(int slot) {
    FParts.at(std::size_t(slot)).Asked = true;
    FAnyAsked = true;
    if (!FManual && !FTimer.isActive())
        FTimer.start(WaitForNextFrame(), Qt::PreciseTimer, this);
}

int TFramePacer::WaitForNextFrame() const {
    if (!FSinceFrame.isValid())
        return 0;
    // 5 ms after a frame this gives 11; after 40 ms the difference is -24, raised to 0.
    return int(std::max<qint64>(0, FrameInterval - FSinceFrame.elapsed()));
}

void TFramePacer::RunFrame() {
    FTimer.stop();
    if (!FAnyAsked)
        return;
    // Cleared before the drawings, so that a request made inside one sets it again and restarts
    // the timer.
    FAnyAsked = false;
    FSinceFrame.start();
    // A drawing may ask again (a scroll that changes the range): that waits for the next.
    for (std::size_t slot = 0; slot < FParts.size(); ++slot) {
        if (FParts[slot].Asked) {
            FParts[slot].Asked = false;
            FParts[slot].Draw();
        }
    }
}

// Requests made in manual mode stay marked, so leaving it starts the timer for them.
void TFramePacer::SetManual(bool manual) {
    FManual = manual;
    if (manual)
        FTimer.stop();
    else if (FAnyAsked)
        FTimer.start(WaitForNextFrame(), Qt::PreciseTimer, this);
}

void TFramePacer::timerEvent(QTimerEvent* event) {
    if (event->timerId() == FTimer.timerId())
        RunFrame();
    else
        QObject::timerEvent(event);
}

} // namespace ostrel
