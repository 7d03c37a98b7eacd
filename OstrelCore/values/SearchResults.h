/*
 * Groups the four lists of one search answer as a plain value that starts out empty, with
 * isEmpty() true just when no list has a hit.
 */
#pragma once
// SearchResults: the answer to a search. No JSON form.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/Track.h"

#include <vector>

namespace ostrel {

struct SearchResults {
    std::vector<Artist> artists{};
    std::vector<Album> albums{};
    std::vector<Track> tracks{};
    std::vector<Playlist> playlists{};

    bool isEmpty() const { return artists.empty() && albums.empty() && tracks.empty() && playlists.empty(); }

    // Order counts: the same hits in another sequence compare as a different answer.
    bool operator==(const SearchResults &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("artists", &SearchResults::artists), jsonField("albums", &SearchResults::albums),
                          jsonField("tracks", &SearchResults::tracks),
                          jsonField("playlists", &SearchResults::playlists)};
    }
};

} // namespace ostrel
