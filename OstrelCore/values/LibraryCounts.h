#pragma once
// LibraryCounts: the numbers beside the categories of the library page. No JSON form.
#include "OstrelCore/json/Json.h"

#include <cstdint>

namespace ostrel {

struct LibraryCounts {
    int64_t artists = 0; // album artists
    int64_t albums = 0;
    int64_t compilations = 0; // albums by various artists
    int64_t soundtracks = 0;
    int64_t playlists = 0;
    int64_t genres = 0; // distinct main genres
    int64_t folders = 0;
    int64_t favourites = 0; // favourite artists, albums and tracks together

    bool operator==(const LibraryCounts &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("artists", &LibraryCounts::artists),
                          jsonField("albums", &LibraryCounts::albums),
                          jsonField("compilations", &LibraryCounts::compilations),
                          jsonField("soundtracks", &LibraryCounts::soundtracks),
                          jsonField("playlists", &LibraryCounts::playlists),
                          jsonField("genres", &LibraryCounts::genres),
                          jsonField("folders", &LibraryCounts::folders),
                          jsonField("favourites", &LibraryCounts::favourites)};
    }
};

} // namespace ostrel
