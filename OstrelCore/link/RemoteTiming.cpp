/*
 * Doubling back-off for reconnecting; the clamp bounds the exponent before it narrows to int.
 */
#include "OstrelCore/link/RemoteTiming.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

double reconnectDelay(int64_t attempt)
{
    const int64_t m = std::clamp<int64_t>(attempt, 0, 10);
    return std::min(0.5 * std::ldexp(1.0, static_cast<int>(m)), 8.0);
}

} // namespace ostrel
