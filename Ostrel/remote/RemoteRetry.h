#pragma once
// The wait of the play-on host's listener and of the play-on session's attach after their n-th
// consecutive failure (n counted from 0): min(5n + 5, 60) seconds, with no limit on attempts.
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace ostrel {

constexpr std::chrono::seconds remoteRetryDelay(int64_t failures)
{
    return std::chrono::seconds(std::min<int64_t>(5 * std::max<int64_t>(failures, 0) + 5, 60));
}

} // namespace ostrel
