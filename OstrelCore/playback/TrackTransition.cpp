/*
 * Chooses between a crossfade and a gapless join for two neighbouring tracks, using their album,
 * disc and track numbers.
 */
#include "OstrelCore/playback/TrackTransition.h"

#include <cmath>
#include <limits>

namespace ostrel {

bool TrackTransition::followsOnAlbum(const Track &previous, const Track &next)
{
    if (!previous.albumID() || !next.albumID() || *previous.albumID() != *next.albumID())
        return false;
    if (!previous.indexNumber() || !next.indexNumber())
        return true;
    const int64_t discA = previous.discNumber().value_or(1);
    const int64_t discB = next.discNumber().value_or(1);
    const int64_t indexA = *previous.indexNumber();
    const int64_t indexB = *next.indexNumber();
    // Adding 1 to the largest value would overflow, so both tests rule it out before they add.
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    const bool nextOnSameDisc = discA == discB && indexA != largest && indexB == indexA + 1;
    // Disc 1 track 12 to disc 2 track 1 counts as following; whether 12 was the disc's last track
    // is not checked.
    const bool firstOfNextDisc = discA != largest && discB == discA + 1 && indexB == 1;
    return nextOnSameDisc || firstOfNextDisc;
}

TrackTransition TrackTransition::between(const Track &previous, const Track &next, bool sweetFades,
                                         bool gaplessWithinAlbums, double fadeSeconds)
{
    // Tested first, so an album join wins even when fades are on.
    if (gaplessWithinAlbums && followsOnAlbum(previous, next))
        return gapless();
    const bool fadeLengthUsable = std::isfinite(fadeSeconds) && fadeSeconds > 0;
    if (sweetFades && fadeLengthUsable)
        return fade(fadeSeconds);
    return gapless();
}

} // namespace ostrel
