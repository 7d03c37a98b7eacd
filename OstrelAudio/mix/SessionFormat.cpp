/*
 * Turns a device rate into a usable session rate and converts frame counts between rates, rounding
 * halves away from zero: 3 frames from 48000 to 24000 become 2.
 */
#include "OstrelAudio/mix/SessionFormat.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

int64_t SessionFormat::rate(std::optional<double> r)
{
    constexpr int64_t fallback = 44100;
    if (!r || !std::isfinite(*r) || *r < 1.0 || *r >= 10'000'000.0)
        return fallback;
    return std::clamp<int64_t>(std::llround(*r), 1, 192000);
}

int64_t SessionFormat::convert(int64_t frames, int64_t from, int64_t to)
{
    if (from == to || from <= 0)
        return frames;
    return std::llround(double(frames) * double(to) / double(from));
}

} // namespace ostrel
