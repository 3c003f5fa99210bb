#include "support/wait.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

// A worker thread writes a value that a handler run by the main loop then reads, with no lock
// between them: the thread sanitizer, under the project's suppressions, must report it.
// "timer" reads in a timer's slot, "paint" in a widget's paint event; "locked" is the same
// hand-over done under a mutex and must stay silent.
namespace {

struct Shared {
    bool locked = false;
    std::mutex lock;
    int value = 0;
    // Relaxed: tells the handler when to look, and orders nothing.
    std::atomic<bool> written{false};
};

[[gnu::noinline]] void WriteFromWorker(Shared& shared) {
    if (shared.locked) {
        const std::lock_guard guard(shared.lock);
        shared.value = 1;
    } else {
        shared.value = 1;
    }
    shared.written.store(true, std::memory_order_relaxed);
}

[[gnu::noinline]] int ReadInHandler(Shared& shared) {
    if (shared.locked) {
        const std::lock_guard guard(shared.lock);
        return shared.value;
    }
    return shared.value;
}

class ReadingWidget final : public QWidget {
public:
    explicit ReadingWidget(Shared& shared) : FShared(shared) {}
    int Seen = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (FShared.written.load(std::memory_order_relaxed))
            Seen = ReadInHandler(FShared);
        QPainter(this).fillRect(rect(), Qt::white);
    }

private:
    Shared& FShared;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const char* handler = argc > 1 ? argv[1] : "";
    const bool inPaint = std::strcmp(handler, "paint") == 0;
    Shared shared;
    shared.locked = std::strcmp(handler, "locked") == 0;
    if (!inPaint && !shared.locked && std::strcmp(handler, "timer") != 0) {
        std::fprintf(stderr, "usage: %s timer|paint|locked\n", argv[0]);
        return 2;
    }

    ReadingWidget widget(shared);
    widget.resize(40, 20);
    if (inPaint)
        widget.show();

    int seen = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!shared.written.load(std::memory_order_relaxed))
            return;
        if (inPaint) {
            // Painted once the offscreen window is exposed, which may be a few turns away.
            if (widget.Seen == 0) {
                widget.update();
                return;
            }
            seen = widget.Seen;
        } else {
            seen = ReadInHandler(shared);
        }
        poll.stop();
        application.quit();
    });
    QTimer::singleShot(ostrel::test::Patience(), &application, [&] { application.exit(3); });

    std::thread worker([&shared] { WriteFromWorker(shared); });
    poll.start(1);
    const int status = application.exec();
    worker.join();
    if (status != 0)
        std::fprintf(stderr, "the worker's write was never seen\n");
    else if (seen != 1)
        std::fprintf(stderr, "the handler read %d, not the worker's 1\n", seen);
    return status != 0 ? status : seen == 1 ? 0 : 1;
}
