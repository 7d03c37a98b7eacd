#pragma once
// Seed picking for station and decade radios: up to three seed tracks out of a pool of library tracks.
// The pool's order decides (no randomness here). The caller's exclusion set is never changed.
// Pure; any thread.
#include "OstrelCore/home/Station.h"
#include "OstrelCore/values/Decade.h"
#include "OstrelCore/values/Track.h"

#include <unordered_set>
#include <vector>

namespace ostrel {

// The first 3 tracks, in pool order, that the station admits and whose id is neither excluded nor taken.
std::vector<Track> pickSeeds(Station station, const std::vector<Track> &tracks,
                             const std::unordered_set<ItemID> &excluding);
// The same with the station reduced to whether it is the deep-cuts station.
std::vector<Track> pickSeeds(bool deepCuts, const std::vector<Track> &tracks,
                             const std::unordered_set<ItemID> &excluding);

// The 3 most played tracks (a missing count as 0; ties in pool order) of the decade starting at
// startYear, leaving out excluded ids. Repeated tracks of the pool are not merged.
std::vector<Track> pickDecadeSeeds(const std::vector<Track> &tracks, int64_t startYear,
                                   const std::unordered_set<ItemID> &excluding);

} // namespace ostrel
