/*
 * Takes up to three tracks from the end of a list, and filters a list by last play time and id.
 */
#include "OstrelCore/home/AutoplayFilters.h"

namespace ostrel {

std::vector<Track> lastThreeTracks(const std::vector<Track> &tracks)
{
    // With two tracks the unsigned size() - 3 would wrap around to a huge offset, hence the test
    // first.
    const std::size_t first = tracks.size() > 3 ? tracks.size() - 3 : 0;
    return std::vector<Track>(tracks.begin() + static_cast<std::ptrdiff_t>(first), tracks.end());
}

std::vector<Track> notRecentlyPlayed(const std::vector<Track> &tracks, std::unordered_set<ItemID> excluding, Date now)
{
    std::unordered_set<ItemID> &seen = excluding;
    std::vector<Track> result;
    for (const Track &track : tracks) {
        const bool longAgo = !track.lastPlayed() || now - *track.lastPlayed() >= recentlyPlayedWindowSeconds;
        // An id is recorded only when longAgo holds, so a recently played copy does not block a
        // later copy that passes.
        if (longAgo && seen.insert(track.id()).second)
            result.push_back(track);
    }
    return result;
}

} // namespace ostrel
