#pragma once
// ArtistDetail: an artist page's data. No JSON form of its own.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Track.h"

#include <vector>

namespace ostrel {

struct ArtistDetail {
    Artist artist{};
    std::vector<Album> albums{};
    std::vector<Track> topTracks{};

    bool operator==(const ArtistDetail &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("artist", &ArtistDetail::artist), jsonField("albums", &ArtistDetail::albums),
                          jsonField("topTracks", &ArtistDetail::topTracks)};
    }
};

} // namespace ostrel
