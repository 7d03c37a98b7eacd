#pragma once
// Helpers shared by the output renderer tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace ostrel::test {

// n frames whose samples count up from `first`: left = first + 2i, right = first + 2i + 1.
inline std::vector<float> rampFrames(std::int64_t frames, float first = 0)
{
    std::vector<float> samples(static_cast<std::size_t>(frames * 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = first + static_cast<float>(i);
    return samples;
}

// Runs the event loop until done() holds or the time is up; answers done().
inline bool runEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Delivers what is already posted.
inline void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace ostrel::test
