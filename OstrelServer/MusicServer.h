#pragma once
// MusicServer: the 43 operations of a signed-in session on the media server. Everything outside the
// server client (library models, player, downloads, home, play-on) talks to the server only through
// this interface and never sees the server's wire types. JellyfinServer is the implementation.
//
// Contract, for every operation:
// - Lifecycle: one server object per signed-in account, made by the application model; it is
//   immutable, so any number of operations may run at once on one object. When the account changes,
//   the old object is dropped and a new one made; tasks still running keep what they need alive.
// - Thread: call from a thread that runs a Qt event loop (the main thread for library work). Each
//   task completes on the thread that called the operation; large answers are decoded on the worker
//   pool in between.
// - Errors: every operation but artworkRequest is a QCoro::Task that fails only with ServerError
//   (or CancellationError where a caller's own guard throws it). An operation that needs the signed-in
//   user fails with ServerError::unauthorized before sending anything when the object has no user id.
//   No operation returns a partial result; an optional result is absent (not an error) when there is
//   nothing to return.
// - Cancellation: cancelling `token` aborts the operation's requests; the operation then ends with
//   ServerError::unreachable (audio reads end with CancellationError).
// - Arguments are taken by value: a caller may drop its copies right after the call.
#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/library/ArtistAlbumBlock.h"
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/AlbumDetail.h"
#include "OstrelCore/values/AlbumFilter.h"
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/ArtistDetail.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/Favourites.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/LibraryCounts.h"
#include "OstrelCore/values/LibraryScope.h"
#include "OstrelCore/values/Lyrics.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/PlaylistEntry.h"
#include "OstrelCore/values/SearchResults.h"
#include "OstrelCore/values/Track.h"
#include "OstrelCore/values/TrackPool.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelServer/DownloadRequest.h"
#include "OstrelServer/PlaybackPlan.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class MusicServer {
public:
    virtual ~MusicServer() = default;

    // --- Library browse ---------------------------------------------------------------------------
    // 1. All album artists, by sort name.
    virtual QCoro::Task<std::vector<Artist>> albumArtists(CancelToken token = {}) = 0;
    // 2. All albums in the sort order; a filter keeps a genre's albums, compilations or soundtracks.
    virtual QCoro::Task<std::vector<Album>> albums(AlbumSort sort, std::optional<AlbumFilter> filter,
                                                   CancelToken token = {}) = 0;
    // 3. The album artists of the given server genres.
    virtual QCoro::Task<std::vector<Artist>> albumArtistsInGenre(std::vector<ItemID> genres,
                                                                 CancelToken token = {}) = 0;
    // 4. An artist's albums and tracks (the artists browser). An id that is not 32 hexadecimal digits
    //    fails with notFound before sending.
    virtual QCoro::Task<ArtistTracks> artistTracks(ItemID artist, CancelToken token = {}) = 0;
    // 5. A folder's subfolders and tracks; without a folder, the music libraries (or, with exactly
    //    one, that library's contents).
    virtual QCoro::Task<FolderContents> folderContents(std::optional<ItemID> folder, CancelToken token = {}) = 0;
    // 6. The counts beside the library's categories.
    virtual QCoro::Task<LibraryCounts> libraryCounts(CancelToken token = {}) = 0;
    // 7. The server's genres grouped into main genres, with album counts.
    virtual QCoro::Task<std::vector<Genre>> genres(CancelToken token = {}) = 0;
    // 8. Favourite artists, albums and tracks.
    virtual QCoro::Task<Favourites> favouriteItems(CancelToken token = {}) = 0;
    // 9. Whether the user has any favourite artist, album or track.
    virtual QCoro::Task<bool> hasFavourites(CancelToken token = {}) = 0;
    // 10. The artist, their albums (newest first) and their five most played tracks. notFound when
    //     the artist does not exist.
    virtual QCoro::Task<ArtistDetail> artistDetail(ItemID artist, CancelToken token = {}) = 0;
    // 11. The album and its tracks. notFound when the album does not exist.
    virtual QCoro::Task<AlbumDetail> albumDetail(ItemID album, CancelToken token = {}) = 0;
    // 12. Artists, albums, tracks and playlists matching query, each list at most limit long.
    virtual QCoro::Task<SearchResults> search(std::string query, int64_t limit, CancelToken token = {}) = 0;
    // 13. Up to limit tracks of a genre, an artist or the whole library, shuffled or album by album.
    virtual QCoro::Task<std::vector<Track>> scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                        CancelToken token = {}) = 0;

    // --- Home and radio ---------------------------------------------------------------------------
    // 14. Up to limit tracks of a pool, random or most played first.
    virtual QCoro::Task<std::vector<Track>> poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                                       CancelToken token = {}) = 0;
    // 15. The newest albums.
    virtual QCoro::Task<std::vector<Album>> recentlyAddedAlbums(int64_t limit, CancelToken token = {}) = 0;
    // 16. Every album with its release date where the server knows one.
    virtual QCoro::Task<std::vector<Album>> albumReleaseDates(CancelToken token = {}) = 0;
    // 17. Tracks by last played, newest first.
    virtual QCoro::Task<std::vector<Track>> recentlyPlayedTracks(int64_t limit, CancelToken token = {}) = 0;
    // 18. How many children each given item has (ids the server does not answer for are left out).
    virtual QCoro::Task<std::map<ItemID, int64_t>> childCounts(std::vector<ItemID> items, CancelToken token = {}) = 0;
    // 19. The server's name; absent when empty. Needs no signed-in user.
    virtual QCoro::Task<std::optional<std::string>> serverName(CancelToken token = {}) = 0;

    // --- Albums and playlists ---------------------------------------------------------------------
    // 20. Albums matching query, at most limit.
    virtual QCoro::Task<std::vector<Album>> searchAlbums(std::string query, int64_t limit, CancelToken token = {}) = 0;
    // 21. The album's tracks in disc and track order.
    virtual QCoro::Task<std::vector<Track>> albumTracks(ItemID album, CancelToken token = {}) = 0;

    // --- Playback and downloads -------------------------------------------------------------------
    // 22. How to play the track at the quality, with a ready source and a new play session id.
    virtual QCoro::Task<PlaybackPlan> playbackPlan(Track track, Quality quality, CancelToken token = {}) = 0;
    // 23. How to download the track for the device at the quality; sends nothing.
    virtual QCoro::Task<DownloadRequest> downloadRequest(Track track, Quality quality, PlaybackDevice device,
                                                         CancelToken token = {}) = 0;

    // 24. The user's playlists by sort name.
    virtual QCoro::Task<std::vector<Playlist>> playlists(CancelToken token = {}) = 0;
    // 25. A playlist's entries in playlist order.
    virtual QCoro::Task<std::vector<PlaylistEntry>> playlistEntries(ItemID playlist, CancelToken token = {}) = 0;
    // 26. The server's instant mix for the seed, at most limit tracks.
    virtual QCoro::Task<std::vector<Track>> instantMix(MixSeed seed, int64_t limit, CancelToken token = {}) = 0;
    // 27. The track's lyrics, timed when the server has times; absent when it has none.
    virtual QCoro::Task<std::optional<Lyrics>> lyrics(ItemID track, CancelToken token = {}) = 0;
    // 28. Creates a playlist holding the tracks, in order.
    virtual QCoro::Task<Playlist> createPlaylist(std::string name, std::vector<Track> tracks,
                                                 CancelToken token = {}) = 0;

    // --- Edits (no result) ------------------------------------------------------------------------
    // 29. Appends the items to the playlist; an empty list sends nothing.
    virtual QCoro::Task<void> addToPlaylist(ItemID playlist, std::vector<ItemID> items, CancelToken token = {}) = 0;
    // 30. Removes the entries; an empty list sends nothing.
    virtual QCoro::Task<void> removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                                 CancelToken token = {}) = 0;
    // 31. Moves one entry to newIndex (a negative index counts as 0).
    virtual QCoro::Task<void> movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                                CancelToken token = {}) = 0;
    // 32. Renames the playlist.
    virtual QCoro::Task<void> renamePlaylist(ItemID playlist, std::string name, CancelToken token = {}) = 0;
    // 33. Deletes the item (used for playlists).
    virtual QCoro::Task<void> deleteItem(ItemID item, CancelToken token = {}) = 0;
    // 34. Marks or unmarks the item as a favourite.
    virtual QCoro::Task<void> setFavourite(ItemID item, bool favourite, CancelToken token = {}) = 0;

    // 35. The address of the item's primary image at maxWidth pixels; absent when none can be
    //     formed. Synchronous, never throws, sends nothing. An absent tag is sent without a value.
    virtual std::optional<QUrl> artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                               int64_t maxWidth) const = 0;

    // --- Play reports and user data ---------------------------------------------------------------
    // 36. When the user last played the item; absent when never. notFound when the item is gone.
    virtual QCoro::Task<std::optional<Date>> lastPlayedDate(ItemID item, CancelToken token = {}) = 0;
    // 37. Records a play of the item at the date.
    virtual QCoro::Task<void> markPlayed(ItemID item, Date date, CancelToken token = {}) = 0;
    // 38. Playback of the plan started at positionSeconds.
    virtual QCoro::Task<void> reportPlaybackStart(PlaybackPlan plan, double positionSeconds,
                                                  CancelToken token = {}) = 0;
    // 39. The plan's position and whether playback is paused.
    virtual QCoro::Task<void> reportPlaybackProgress(PlaybackPlan plan, double positionSeconds, bool paused,
                                                     CancelToken token = {}) = 0;
    // 40. Playback of the plan stopped at positionSeconds.
    virtual QCoro::Task<void> reportPlaybackStopped(PlaybackPlan plan, double positionSeconds,
                                                    CancelToken token = {}) = 0;

    // --- Play-on identity -------------------------------------------------------------------------
    // 41. The server's own id; absent when empty. Needs no signed-in user.
    virtual QCoro::Task<std::optional<std::string>> serverID(CancelToken token = {}) = 0;
    // 42. The play-on key stored for the account; absent when there is no usable one.
    virtual QCoro::Task<std::optional<SharedPlayerKey>> remotePlayerKey(CancelToken token = {}) = 0;
    // 43. Stores a new random play-on key for the account and returns the key the server then holds.
    virtual QCoro::Task<SharedPlayerKey> storeRemotePlayerKey(CancelToken token = {}) = 0;
};

} // namespace ostrel
