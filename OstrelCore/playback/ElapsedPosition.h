#pragma once
// The position of a player that reported `elapsed` seconds at `elapsedAt`, as of a later instant: the
// rule shared by the play-on player state and the state a watch shows.
#include "OstrelCore/values/Date.h"

#include <optional>

namespace ostrel {

struct ElapsedPosition {
    double elapsed = 0; // seconds into the track at elapsedAt
    Date elapsedAt;
    bool isPlaying = false;
    std::optional<double> durationSeconds; // the track's, when known

    // Seconds into the track at `when`: elapsed, plus the time since elapsedAt while playing (never
    // negative time); 0 when that is negative or not a number; capped by a known positive duration.
    double positionAt(Date when) const;
};

} // namespace ostrel
