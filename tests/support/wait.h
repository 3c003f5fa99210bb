#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ostrel::test {

// Runs the event loop until `condition` holds or `timeoutMs` pass; the condition's result.
template <typename Condition> bool WaitUntil(Condition condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace ostrel::test
