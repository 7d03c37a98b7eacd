#pragma once
// Autoplay track filters: the seeds of an autoplay refill (the last three tracks of the queue) and the
// clean-up of its answer (no track heard within the last seven days, no repeated or excluded item).
// Pure; any thread.
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/Track.h"

#include <unordered_set>
#include <vector>

namespace ostrel {

// A track played within this many seconds before now counts as recently played.
inline constexpr double recentlyPlayedWindowSeconds = 604800.0; // seven days

// The last three tracks in their order; the whole list when it holds three or fewer.
std::vector<Track> lastThreeTracks(const std::vector<Track> &tracks);

// The tracks, in input order, never played or last played at least seven days before now, and whose id
// is neither excluded nor met before in the list. A lastPlayed later than now counts as recent.
std::vector<Track> notRecentlyPlayed(const std::vector<Track> &tracks, std::unordered_set<ItemID> excluding, Date now);

} // namespace ostrel
