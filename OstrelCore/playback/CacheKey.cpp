/*
 * Chooses the quality for a cache key; a track without a format keeps the requested one.
 */
#include "OstrelCore/playback/CacheKey.h"

namespace ostrel {

Quality cacheQuality(const Track &track, Quality requested)
{
    const bool nativeLossy = track.format() && track.format()->isNative() && !track.format()->isLossless;
    return nativeLossy ? Quality::original : requested;
}

} // namespace ostrel
