#pragma once
// The server work of one home refresh: one child task per kind of data the rows need (HomeNeed), the
// track counts of albums for the Recently played row, the artist line under each Mixes for you card,
// and the colour palette of each card's artwork. Every child gets its inputs and a copy of what it
// calls when it is made, reads nothing of the model, and never throws a ServerError: a failure travels
// inside its HomeLanded result (a cancelled child ends with CancellationError).
//
//   need           server call                                    limit
//   played         poolTracks(library, mostPlayed)                150
//   genres         genres
//   dated          albumReleaseDates
//   playlists      playlists
//   serverPlayed   recentlyPlayedTracks                           100
//   newest         recentlyAddedAlbums                            13
//   favourites     hasFavourites
//   serverName     serverName
//   counts         childCounts of at most 40 albums (the caller cuts the list)
//
// The artist line of a mix: a station gives none (empty, no request); an artist seed asks for the
// artist's most played track (limit 1) and then the instant mix of that track (limit 20), an empty
// line when the artist has no track; any other seed asks for its instant mix (limit 20); a decade asks
// for the decade's 20 most played tracks. The line is the first 8 distinct primary artists of those
// tracks, in order, joined with ", " (the seed artist of an artist mix never counts); empty when none.
//
// Threads: the children run as coroutines on the main thread; the server does its own threading.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/home/HomeMix.h"
#include "OstrelCore/library/ArtworkPalette.h"
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelCore/values/Track.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelServer/MusicServer.h"
#endif

#include <QCoro/QCoroTask>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ArtworkDiskCache;

// One kind of server data the home rows need, in this order.
enum class HomeNeed { played, genres, dated, playlists, serverPlayed, newest, favourites, serverName };

inline constexpr int64_t homePlayedLimit = 150;
inline constexpr int64_t homeServerPlayedLimit = 100;
inline constexpr int64_t homeNewestLimit = 13;
inline constexpr std::size_t homeCountsLimit = 40;
inline constexpr int64_t homeMixLineTracks = 20;
inline constexpr std::size_t homeMixLineNames = 8;
inline constexpr int64_t homePaletteWidth = 600;

// One arrived result. `error` set means the call failed and the payload is empty.
struct HomeLanded {
    enum class Case {
        played,
        genres,
        playlists,
        serverPlayed,
        favourites,
        serverName,
        counts,
        dated,
        newest,
        mixLine,
        palette
    };

    Case kind = Case::played;
    std::optional<ServerError> error;
    std::vector<Track> tracks;             // played, serverPlayed
    std::vector<Genre> genres;             // genres
    std::vector<Playlist> playlists;       // playlists
    std::vector<Album> albums;             // dated, newest
    bool hasFavourites = false;            // favourites
    std::optional<std::string> text;       // serverName, mixLine
    std::map<ItemID, int64_t> counts;      // counts
    std::string mixID;                     // mixLine, palette
    std::optional<ArtworkPalette> palette; // palette

    // Only the first nine cases can fail; a line or palette never counts as failed.
    bool failed() const { return error.has_value() && kind != Case::mixLine && kind != Case::palette; }
    // The need a result of the first nine cases (but counts) answers.
    std::optional<HomeNeed> need() const;
};

// The server call of one need.
QCoro::Task<HomeLanded> homeFetch(HomeNeed need, std::shared_ptr<MusicServer> server, CancelToken token);
// The track counts of the albums (the caller gives at most homeCountsLimit).
QCoro::Task<HomeLanded> homeFetchCounts(std::vector<ItemID> albums, std::shared_ptr<MusicServer> server,
                                        CancelToken token);
// The artist line of a mix, answered with the mix's id.
QCoro::Task<HomeLanded> homeFetchArtistLine(HomeMix mix, std::shared_ptr<MusicServer> server, CancelToken token);
// The palette of the mix's artwork at request (none when the cache cannot give one).
QCoro::Task<HomeLanded> homeFetchPalette(HomeMix mix, QUrl request, ArtworkDiskCache *cache, CancelToken token);

// The line itself; throws ServerError.
QCoro::Task<std::optional<std::string>> homeArtistLine(HomeMix mix, std::shared_ptr<MusicServer> server,
                                                       CancelToken token);
// The names part of the line: the first 8 distinct primary artists, `skip` (the seed artist's own
// name) never among them; empty when none is left.
std::string homeArtistNames(const std::vector<Track> &tracks, const std::optional<std::string> &skip);

} // namespace ostrel
