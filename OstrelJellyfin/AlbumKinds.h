#pragma once
// Album classification on server items, for the compilation and soundtrack lists and counts.
#include "OstrelJellyfin/Wire.h"

namespace ostrel {

// A various-artists compilation: the non-empty names of albumArtists (else the albumArtist alone)
// and the MusicBrainz album-artist id, judged by the core rule isVariousArtists.
bool isCompilation(const Wire::Item &item);
// A soundtrack by the core rule isSoundtrack, given the name ("" when absent) and genres ([] when absent).
bool isSoundtrackItem(const Wire::Item &item);

} // namespace ostrel
