#pragma once
// TrackTransition: how one track hands over to the next in the audio engine: a crossfade over some
// seconds, or a gapless join. between() chooses it for each pair of consecutive tracks from three
// playback settings. No JSON form.
#include "OstrelCore/values/Track.h"

#include <variant>

namespace ostrel {

struct TrackTransition {
    struct Fade {
        double seconds = 0; // always a finite number above 0 when made by between()
        friend bool operator==(const Fade &, const Fade &) = default;
    };
    struct Gapless {
        friend bool operator==(const Gapless &, const Gapless &) = default;
    };
    enum class Kind { fade, gapless };

    std::variant<Fade, Gapless> value;

    static TrackTransition fade(double seconds) { return {Fade{seconds}}; }
    static TrackTransition gapless() { return {Gapless{}}; }
    Kind kind() const { return static_cast<Kind>(value.index()); }

    friend bool operator==(const TrackTransition &, const TrackTransition &) = default;

    // gapless when gaplessWithinAlbums is on and next directly follows previous on its album;
    // otherwise a fade of fadeSeconds when sweetFades is on and fadeSeconds is a finite number above
    // 0; otherwise gapless. (A non-finite length would become an endless crossfade, and the engine
    // turns seconds into frame counts, so infinity and NaN give gapless.)
    static TrackTransition between(const Track &previous, const Track &next, bool sweetFades, bool gaplessWithinAlbums,
                                   double fadeSeconds);

    // Whether next directly follows previous on the same album: both have the same album id; and
    // either one has no track number, or (discs counting an absent one as 1) the disc is the same and
    // the number is one more, or the disc is the next one and the number is 1.
    static bool followsOnAlbum(const Track &previous, const Track &next);
};

} // namespace ostrel
