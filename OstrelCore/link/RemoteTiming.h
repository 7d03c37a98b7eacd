#pragma once
// Timings of the play-on link, in seconds, and the pure rules built on them.
#include <cstdint>

namespace ostrel {

// The play-on protocol version: the `version` of every PlayerState and PlayerCommand this system builds
// and the "v" of every announcement. Messages and announcements of another version are ignored.
inline constexpr int64_t remoteProtocolVersion = 1;

struct RemoteTiming {
    // Silence after which a player is asked for its state.
    static constexpr double askForStateAfter = 3;
    // Silence after which a player counts as not reachable and its connection is dropped.
    static constexpr double notReachableAfter = 5;
    // A command sent longer ago than this is not run.
    static constexpr double commandMaxAge = 10;
    // The link's wait limit when connecting to a player and when awaiting a reply.
    static constexpr double timeout = 5;
};

// Seconds to wait before connection attempt `attempt` (counted from 0) to a player:
// min(0.5 * 2^m, 8) with m = attempt clamped to 0...10; so 0.5, 1, 2, 4, then 8 s.
double reconnectDelay(int64_t attempt);

} // namespace ostrel
