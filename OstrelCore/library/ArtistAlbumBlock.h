#pragma once
// An artist's page in the artists browser: every album the artist is on, each with its tracks.
// The server answers with the artist's albums and, separately, all of the artist's tracks
// (ArtistTracks); ArtistAlbumBlock::blocks turns them into one block per album, in page order.
// No JSON forms.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Track.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

// One album on an artist's page.
struct ArtistAlbum {
    Album album;
    bool appearsOnly = false;          // the artist only takes part in some tracks
    std::optional<int64_t> trackCount; // the tracks the server counts in the album

    bool operator==(const ArtistAlbum &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("album", &ArtistAlbum::album), jsonField("appearsOnly", &ArtistAlbum::appearsOnly),
                          jsonField("trackCount", &ArtistAlbum::trackCount)};
    }
};

// The answer of the artist tracks request: the albums and every track of the artist (server order).
struct ArtistTracks {
    std::vector<ArtistAlbum> albums;
    std::vector<Track> tracks;

    bool operator==(const ArtistTracks &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("albums", &ArtistTracks::albums), jsonField("tracks", &ArtistTracks::tracks)};
    }
};

// One block of the page: an album and its tracks in album track order. Identity: album.album.id.
struct ArtistAlbumBlock {
    ArtistAlbum album;
    std::vector<Track> tracks;

    bool operator==(const ArtistAlbumBlock &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("album", &ArtistAlbumBlock::album), jsonField("tracks", &ArtistAlbumBlock::tracks)};
    }

    // Tracks with an album id, grouped by it; one block per album (in input order) that has tracks,
    // its tracks sorted (stable) in album track order; then the blocks sorted (stable) by year, albums
    // without a year last, equal years by title in the localized standard order.
    static std::vector<ArtistAlbumBlock> blocks(const std::vector<ArtistAlbum> &albums,
                                                const std::vector<Track> &tracks);

    // Album track order: disc (absent counts as 1), then track number (absent after every number),
    // then title in the localized standard order. True when a comes before b. (blocks() builds each
    // title's sort key once instead of comparing texts per step.)
    static bool trackOrder(const Track &a, const Track &b);
};

} // namespace ostrel
