#pragma once
// AlbumDetail: an album page's data: the album and its tracks in the order delivered.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Track.h"

#include <vector>

namespace ostrel {

struct AlbumDetail {
    Album album{};
    std::vector<Track> tracks{};

    bool operator==(const AlbumDetail &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("album", &AlbumDetail::album), jsonField("tracks", &AlbumDetail::tracks)};
    }
};

} // namespace ostrel
