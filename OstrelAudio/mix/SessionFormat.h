#pragma once
// SessionFormat: the output sample rate the engine runs at. Every frame count inside the engine, after
// decoding, is at this rate.
#include <cstdint>
#include <optional>

namespace ostrel {

struct SessionFormat {
    int64_t sampleRate = 44100;

    // A usable session rate from a device reading: 44100 when absent, not finite, below 1, or at least
    // 10,000,000 (a nonsense reading); otherwise round(r) limited to 1...192000.
    static int64_t rate(std::optional<double> r);
    // frames at rate `from` as frames at rate `to`: round(frames × to / from) in double precision.
    static int64_t convert(int64_t frames, int64_t from, int64_t to);

    friend bool operator==(const SessionFormat &, const SessionFormat &) = default;
};

} // namespace ostrel
