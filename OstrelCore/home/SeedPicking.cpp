/*
 * Picks a few tracks to start a radio from. Station seeds are taken greedily in pool order and the
 * scan stops once enough are found, whereas decade seeds need the whole pool filtered and sorted
 * by play count first. Fewer seeds, or none, come back when too few tracks qualify.
 */
#include "OstrelCore/home/SeedPicking.h"

#include <algorithm>

namespace ostrel {

namespace {
constexpr std::size_t seedCount = 3;
}

std::vector<Track> pickSeeds(Station station, const std::vector<Track> &tracks,
                             const std::unordered_set<ItemID> &excluding)
{
    // The copy also collects the ids picked here, so a track repeated in the pool is taken once.
    std::unordered_set<ItemID> taken = excluding;
    std::vector<Track> seeds;
    for (const Track &track : tracks) {
        if (seeds.size() == seedCount)
            break;
        if (stationAdmits(station, track) && taken.insert(track.id()).second)
            seeds.push_back(track);
    }
    return seeds;
}

std::vector<Track> pickSeeds(bool deepCuts, const std::vector<Track> &tracks,
                             const std::unordered_set<ItemID> &excluding)
{
    // Library can stand in for favourites because stationAdmits treats the two alike.
    return pickSeeds(deepCuts ? Station::deepCuts : Station::library, tracks, excluding);
}

std::vector<Track> pickDecadeSeeds(const std::vector<Track> &tracks, int64_t startYear,
                                   const std::unordered_set<ItemID> &excluding)
{
    const Decade decade{startYear};
    std::vector<const Track *> kept;
    for (const Track &track : tracks)
        if (decade.contains(track) && !excluding.contains(track.id()))
            kept.push_back(&track);
    // Being stable, the sort keeps pool order among equal play counts.
    std::stable_sort(kept.begin(), kept.end(), [](const Track *a, const Track *b) {
        return a->playCount().value_or(0) > b->playCount().value_or(0);
    });
    std::vector<Track> seeds;
    for (std::size_t i = 0; i < kept.size() && i < seedCount; ++i)
        seeds.push_back(*kept[i]);
    return seeds;
}

} // namespace ostrel
