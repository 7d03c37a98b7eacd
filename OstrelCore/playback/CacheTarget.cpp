/*
 * Turns the play queue into an ordered fetch list: positions are gathered by priority first, then
 * filtered in that same order.
 */
#include "OstrelCore/playback/CacheTarget.h"

namespace ostrel {

std::vector<CacheTarget> CacheTarget::prefetchTargets(const std::vector<Track> &queue, std::optional<int64_t> position,
                                                      RepeatMode repeat, int64_t cacheAhead, Quality requested,
                                                      const std::unordered_set<ItemID> &leaveOut)
{
    const auto length = static_cast<int64_t>(queue.size());
    if (!position || *position < 0 || *position >= length)
        return {};

    std::vector<int64_t> positions{*position};
    for (const int64_t next : upcoming(*position, length, repeat, cacheAhead))
        positions.push_back(next);
    // At position 0 no previous track is added, whatever the repeat mode.
    if (*position > 0)
        positions.push_back(*position - 1);

    std::vector<CacheTarget> targets;
    std::unordered_set<CacheKey> taken;
    for (const int64_t at : positions) {
        if (at < 0 || at >= length) // upcoming() stays inside the queue; guard the index all the same
            continue;
        const Track &track = queue[static_cast<std::size_t>(at)];
        // A skipped position is not replaced by a later one, so the list can be shorter than the
        // window.
        if (leaveOut.contains(track.id()))
            continue;
        const CacheKey key = CacheKey::forTrack(track, requested);
        // The first occurrence wins, so a repeated track keeps its highest priority.
        if (!taken.insert(key).second)
            continue;
        targets.push_back(CacheTarget{track, key.quality});
    }
    return targets;
}

} // namespace ostrel
