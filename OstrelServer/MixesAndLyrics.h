#pragma once
// MixesAndLyrics: what the radio, autoplay and the lyrics view ask of the server's own knowledge of a
// track: instant mixes and lyrics. A slice of MusicServer; the contract of MusicServer.h holds for
// every operation.
#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/Lyrics.h"
#include "OstrelCore/values/Track.h"
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

class MixesAndLyrics {
public:
    virtual ~MixesAndLyrics() = default;

    // The server's instant mix for the seed, at most limit tracks.
    virtual QCoro::Task<std::vector<Track>> instantMix(MixSeed seed, int64_t limit, CancelToken token = {}) = 0;
    // The track's lyrics, timed when the server has times; absent when it has none.
    virtual QCoro::Task<std::optional<Lyrics>> lyrics(ItemID track, CancelToken token = {}) = 0;
};

} // namespace ostrel
