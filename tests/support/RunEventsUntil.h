#pragma once
// Runs the calling thread's event loop until a condition holds, with a limit, so that a fault fails
// the test instead of hanging it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <functional>

namespace ostrel::test {

// Processes events until done() holds; false when limit passed first.
inline bool runEventsUntil(const std::function<bool()> &done,
                           std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(limit.count()))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return true;
}

} // namespace ostrel::test
