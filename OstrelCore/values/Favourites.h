/*
 * Keeps favourite artists, albums and tracks as three separate lists, where order counts for
 * equality.
 */
#pragma once
// Favourites: the favourites page. No JSON form.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Track.h"

#include <cstdint>
#include <vector>

namespace ostrel {

struct Favourites {
    std::vector<Artist> artists{};
    std::vector<Album> albums{};
    std::vector<Track> tracks{};

    // Summed anew on each call, so it follows changes to the lists: 2 artists, 3 albums and 10
    // tracks give 15.
    int64_t count() const { return static_cast<int64_t>(artists.size() + albums.size() + tracks.size()); }

    bool operator==(const Favourites &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("artists", &Favourites::artists), jsonField("albums", &Favourites::albums),
                          jsonField("tracks", &Favourites::tracks)};
    }
};

} // namespace ostrel
