#pragma once
// Helpers shared by the output renderer tests.
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <cstdint>
#include <vector>

namespace ostrel::test {

// n frames whose samples count up from `first`: left = first + 2i, right = first + 2i + 1.
inline std::vector<float> rampFrames(int64_t frames, float first = 0)
{
    std::vector<float> samples(static_cast<std::size_t>(frames * 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = first + static_cast<float>(i);
    return samples;
}

// Delivers what is already posted.
inline void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace ostrel::test
