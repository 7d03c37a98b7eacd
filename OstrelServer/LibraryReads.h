#pragma once
// LibraryReads: what the library pages, the home feed, the radio and the shortcuts read from the
// server: artists, albums, tracks, folders, genres, favourites, playlists, search, track pools and
// artwork addresses. A slice of MusicServer; the contract of MusicServer.h holds for every operation.
#include "OstrelCore/library/ArtistAlbumBlock.h"
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/AlbumDetail.h"
#include "OstrelCore/values/AlbumFilter.h"
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/ArtistDetail.h"
#include "OstrelCore/values/Favourites.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/LibraryCounts.h"
#include "OstrelCore/values/LibraryScope.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/PlaylistEntry.h"
#include "OstrelCore/values/SearchResults.h"
#include "OstrelCore/values/Track.h"
#include "OstrelCore/values/TrackPool.h"
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// An album list as the server's reads hand it out: one immutable list shared by every reader (a
// page, its rows, the compilation list), never copied to be handed on.
using AlbumList = std::shared_ptr<const std::vector<Album>>;

class LibraryReads {
public:
    virtual ~LibraryReads() = default;

    // --- Browse -----------------------------------------------------------------------------------
    // All album artists, by sort name.
    virtual QCoro::Task<std::vector<Artist>> albumArtists(CancelToken token = {}) = 0;
    // All albums in the sort order; a filter keeps a genre's albums, compilations or soundtracks. The
    // list is shared and never changes (never none): callers asking for the same list at once may get
    // the very same one, and a later answer is a new list.
    virtual QCoro::Task<AlbumList> albums(AlbumSort sort, std::optional<AlbumFilter> filter,
                                          CancelToken token = {}) = 0;
    // The album artists of the given server genres.
    virtual QCoro::Task<std::vector<Artist>> albumArtistsInGenre(std::vector<ItemID> genres,
                                                                 CancelToken token = {}) = 0;
    // An artist's albums and tracks (the artists browser). An id that is not 32 hexadecimal digits
    // fails with notFound before sending.
    virtual QCoro::Task<ArtistTracks> artistTracks(ItemID artist, CancelToken token = {}) = 0;
    // A folder's subfolders and tracks; without a folder, the music libraries (or, with exactly
    // one, that library's contents).
    virtual QCoro::Task<FolderContents> folderContents(std::optional<ItemID> folder, CancelToken token = {}) = 0;
    // The counts beside the library's categories.
    virtual QCoro::Task<LibraryCounts> libraryCounts(CancelToken token = {}) = 0;
    // The server's genres grouped into main genres, with album counts.
    virtual QCoro::Task<std::vector<Genre>> genres(CancelToken token = {}) = 0;
    // Favourite artists, albums and tracks.
    virtual QCoro::Task<Favourites> favouriteItems(CancelToken token = {}) = 0;
    // Whether the user has any favourite artist, album or track.
    virtual QCoro::Task<bool> hasFavourites(CancelToken token = {}) = 0;
    // The artist, their albums (newest first) and their five most played tracks. notFound when
    // the artist does not exist.
    virtual QCoro::Task<ArtistDetail> artistDetail(ItemID artist, CancelToken token = {}) = 0;
    // The album and its tracks. notFound when the album does not exist.
    virtual QCoro::Task<AlbumDetail> albumDetail(ItemID album, CancelToken token = {}) = 0;
    // The album's tracks in disc and track order.
    virtual QCoro::Task<std::vector<Track>> albumTracks(ItemID album, CancelToken token = {}) = 0;
    // The user's playlists by sort name.
    virtual QCoro::Task<std::vector<Playlist>> playlists(CancelToken token = {}) = 0;
    // A playlist's entries in playlist order.
    virtual QCoro::Task<std::vector<PlaylistEntry>> playlistEntries(ItemID playlist, CancelToken token = {}) = 0;

    // --- Search -----------------------------------------------------------------------------------
    // Artists, albums, tracks and playlists matching query, each list at most limit long (what a
    // server sends beyond the limit is not kept). A query
    // of nothing but blanks (Unicode space characters and tabs; line breaks count as text) gives
    // four empty lists without asking the server.
    virtual QCoro::Task<SearchResults> search(std::string query, int64_t limit, CancelToken token = {}) = 0;
    // Albums matching query, at most limit (kept as for search).
    virtual QCoro::Task<std::vector<Album>> searchAlbums(std::string query, int64_t limit, CancelToken token = {}) = 0;

    // --- Tracks to play, home and radio -----------------------------------------------------------
    // Up to limit tracks of a genre, an artist or the whole library, shuffled or album by album.
    virtual QCoro::Task<std::vector<Track>> scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                        CancelToken token = {}) = 0;
    // Up to limit tracks of a pool, random or most played first.
    virtual QCoro::Task<std::vector<Track>> poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                                       CancelToken token = {}) = 0;
    // The newest albums.
    virtual QCoro::Task<std::vector<Album>> recentlyAddedAlbums(int64_t limit, CancelToken token = {}) = 0;
    // Every album with its release date where the server knows one.
    virtual QCoro::Task<std::vector<Album>> albumReleaseDates(CancelToken token = {}) = 0;
    // Tracks by last played, newest first.
    virtual QCoro::Task<std::vector<Track>> recentlyPlayedTracks(int64_t limit, CancelToken token = {}) = 0;
    // How many children each given item has (ids the server does not answer for are left out).
    virtual QCoro::Task<std::map<ItemID, int64_t>> childCounts(std::vector<ItemID> items, CancelToken token = {}) = 0;

    // --- Artwork ----------------------------------------------------------------------------------
    // The address of the item's primary image at maxWidth pixels; absent when none can be formed.
    // Synchronous, never throws, sends nothing. An absent tag is sent without a value.
    virtual std::optional<QUrl> artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                               int64_t maxWidth) const = 0;
};

} // namespace ostrel
