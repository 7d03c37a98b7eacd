#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

// Float samples to the integer formats a sound device takes: each sample is clamped into [-1, 1],
// scaled by the format's largest value and rounded to the nearest integer (halves to even); a NaN
// becomes silence. `to` holds at least from.size() samples.
void floatToInt16(std::span<const float> from, int16_t *to);
void floatToInt32(std::span<const float> from, int32_t *to);

} // namespace ostrel
