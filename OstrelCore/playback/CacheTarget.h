#pragma once
// CacheTarget: one track for the stream cache to fetch ahead, in an already folded quality (see
// CacheKey.h). prefetchTargets() gives the window in priority order: the current track, then the
// upcoming positions (RepeatMode upcoming, up to cacheAhead), then the previous track; positions
// whose track is in `leaveOut` (downloaded tracks) are skipped, and a track met again with the same
// folded quality is fetched once. An absent, negative or out-of-range position gives no targets.
#include "OstrelCore/playback/CacheKey.h"
#include "OstrelCore/playback/RepeatMode.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ostrel {

struct CacheTarget {
    Track track{};
    Quality quality = Quality::original;

    CacheKey key() const { return CacheKey{track.id(), quality}; }

    static std::vector<CacheTarget> prefetchTargets(const std::vector<Track> &queue, std::optional<int64_t> position,
                                                    RepeatMode repeat, int64_t cacheAhead, Quality requested,
                                                    const std::unordered_set<ItemID> &leaveOut);

    bool operator==(const CacheTarget &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("track", &CacheTarget::track), jsonField("quality", &CacheTarget::quality)};
    }
};

} // namespace ostrel
