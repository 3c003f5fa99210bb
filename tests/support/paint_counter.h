#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ostrel::test {

// Counts the paint events one widget gets, for tests and benchmarks of how often it draws.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++FPaints;
        return false;
    }
    int Paints() const { return FPaints; }

private:
    int FPaints = 0;
};

} // namespace ostrel::test
