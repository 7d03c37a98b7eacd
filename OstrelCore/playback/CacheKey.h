#pragma once
// CacheKey: identifies one stream-cache file: the track and the quality that identifies the
// delivered bytes. The requested quality is folded (cacheQuality): a native lossy file (codec
// beginning "pcm" or one of flac, alac, aac, mp3, wav, aiff, aif, compared exactly, and not
// lossless) always counts as original, so it has one entry for every requested quality; lossless
// files, other codecs and tracks without a format or codec keep the requested quality.
// JSON: {"track": <ItemID>, "quality": "high"}, both required.
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Track.h"

namespace ostrel {

// The quality that identifies the bytes a track delivers when `requested` is asked for.
Quality cacheQuality(const Track &track, Quality requested);

struct CacheKey {
    ItemID track{};
    Quality quality = Quality::original;

    // The key of the track's id and the folded quality.
    static CacheKey forTrack(const Track &track, Quality requested)
    {
        return CacheKey{track.id(), cacheQuality(track, requested)};
    }

    bool operator==(const CacheKey &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("track", &CacheKey::track), jsonField("quality", &CacheKey::quality)};
    }
};

} // namespace ostrel
