#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <vector>

namespace ostrel {

// Paces what changes faster than anyone can see: the parts of a window ask for the next frame
// and draw their changes then, all together, at most once per FrameInterval. Lines pouring in
// change the memo, its scroll bar, the status bar and the tray hint many times a frame; each
// is drawn once. A change after a quiet spell (the clock's tick) is drawn at once, so that an
// idle window wakes once for it, not twice.
class TFramePacer : public QObject {
public:
    static constexpr int FrameInterval = 16; // ms: about the screen's own rate

    explicit TFramePacer(QObject* parent = nullptr) : QObject(parent) {}

    // A part's drawing, run at the frames it asks for; the slot to ask with.
    int Register(std::function<void()> draw);
    // The slot's drawing runs at the next frame, once however often it is asked before it.
    void Request(int slot);
    bool Pending() const { return FAnyAsked; }
    // Draws what was asked for now, as a frame does.
    void RunFrame();
    // Tests: frames come only from RunFrame, never from the timer.
    void SetManual(bool manual);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Part {
        std::function<void()> Draw;
        bool Asked = false;
    };
    std::vector<Part> FParts;
    bool FAnyAsked = false;
    bool FManual = false;
    QBasicTimer FTimer;
    QElapsedTimer FSinceFrame; // invalid until the first frame
    // What is left of FrameInterval since the last frame: 0 once it has passed.
    int WaitForNextFrame() const;
};

} // namespace ostrel
