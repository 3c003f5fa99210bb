#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>

namespace ostrel::test {

// The one place for how long tests wait. A wait ends as soon as what it waits for comes, so a
// long limit costs a passing test nothing, while a short one turns a machine busy with
// sanitizer builds and parallel suites into red runs that say nothing about the program.
// OSTREL_TEST_TIME_FACTOR (a number, default 1) stretches every limit for a slower machine.
inline double TimeFactor() {
    static const double factor = [] {
        const char* text = std::getenv("OSTREL_TEST_TIME_FACTOR");
        const double value = text ? std::atof(text) : 0;
        return value >= 1 ? value : 1.0;
    }();
    return factor;
}

// `ms` stretched by the factor.
inline int Scaled(int ms) {
    return int(ms * TimeFactor());
}

// The limit for what should come at once (a line in the log, an answer, a clean end): a
// minute, stretched. A limit that is about the behaviour itself is measured against a
// reference step of the same run instead (see reference_run.h).
inline int Patience() {
    return Scaled(60000);
}

// Runs the event loop until `condition` holds or `timeoutMs` pass; the condition's result.
template <typename Condition> bool WaitUntil(Condition condition, int timeoutMs = Patience()) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// As WaitUntil, without running the event loop, so that nothing is delivered meanwhile.
template <typename Condition> bool HoldUntil(Condition condition, int timeoutMs = Patience()) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace ostrel::test
