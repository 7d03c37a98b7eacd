/*
 * Declares coroutines that share one shape: the client pointer comes first, the cancel token last,
 * and the result arrives through a QCoro::Task. Parameters passed by value are copied or moved
 * into the coroutine frame, so they outlive the caller's full expression and stay usable after a
 * suspension; a reference parameter would not promise that. Two inline helpers build query items
 * and path segments from plain values. An optional result lets a call say "nothing there" apart
 * from a failure.
 */
#pragma once
// The operations of JellyfinServer as free coroutines over the shared client state. Each takes the
// client pointer and its arguments by value, so it never reaches back into the JellyfinServer object
// (see JellyfinClient.h). Internal to OstrelJellyfin; callers use MusicServer and AccountService.
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/AlbumDetail.h"
#include "OstrelCore/values/AlbumFilter.h"
#include "OstrelCore/values/ArtistDetail.h"
#include "OstrelCore/values/Favourites.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/LibraryCounts.h"
#include "OstrelCore/values/LibraryScope.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/SearchResults.h"
#include "OstrelCore/values/TrackPool.h"
#include "OstrelJellyfin/JellyfinClient.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelServer/QuickConnectSession.h"
#include "OstrelServer/ServerInfo.h"

#include <map>

namespace ostrel::jellyfin {

// Takes both strings by value and moves them on, so literals and temporaries are not copied a
// second time.
inline QueryItem item(std::string name, std::string value)
{
    return QueryItem{std::move(name), std::move(value)};
}
// Returns a new QByteArray. A pointer from constData() on the unnamed result is valid only until
// the end of the full expression, so use it there or keep the array in a local.
inline QByteArray rawPathSegment(const ItemID &id)
{
    return pathSegment(id.rawValue);
}

// Library reads (one request each, or one after another).
QCoro::Task<std::vector<Artist>> albumArtists(JellyfinClientPtr client, std::optional<std::vector<ItemID>> genres,
                                              CancelToken token);
QCoro::Task<std::vector<Album>> albums(JellyfinClientPtr client, AlbumSort sort, std::optional<AlbumFilter> filter,
                                       CancelToken token);
// The folder is optional, so the call can also be made without naming one.
QCoro::Task<FolderContents> folderContents(JellyfinClientPtr client, std::optional<ItemID> folder, CancelToken token);
// The user's libraries whose collection type is "music", unconverted.
QCoro::Task<std::vector<Wire::Item>> musicViews(JellyfinClientPtr client, CancelToken token);
QCoro::Task<std::vector<Track>> albumTracks(JellyfinClientPtr client, ItemID album, CancelToken token);
QCoro::Task<std::vector<Album>> searchAlbums(JellyfinClientPtr client, std::string query, int64_t limit,
                                             CancelToken token);
QCoro::Task<std::vector<Playlist>> playlists(JellyfinClientPtr client, CancelToken token);
// Gives PlaylistEntry values rather than tracks; the writes below name entries by strings, not by
// ItemID.
QCoro::Task<std::vector<PlaylistEntry>> playlistEntries(JellyfinClientPtr client, ItemID playlist, CancelToken token);
QCoro::Task<std::vector<Track>> scopeTracks(JellyfinClientPtr client, LibraryScope scope, LibraryPlayOrder order,
                                            int64_t limit, CancelToken token);
QCoro::Task<std::vector<Track>> poolTracks(JellyfinClientPtr client, TrackPool pool, PoolOrder order, int64_t limit,
                                           CancelToken token);
QCoro::Task<std::vector<Album>> recentlyAddedAlbums(JellyfinClientPtr client, int64_t limit, CancelToken token);
QCoro::Task<std::vector<Album>> albumReleaseDates(JellyfinClientPtr client, CancelToken token);
QCoro::Task<std::vector<Track>> recentlyPlayedTracks(JellyfinClientPtr client, int64_t limit, CancelToken token);
// The map holds an id at most once, even if the request repeats it. Look ids up with find, since a
// map type alone does not promise an entry for each id asked.
QCoro::Task<std::map<ItemID, int64_t>> childCounts(JellyfinClientPtr client, std::vector<ItemID> items,
                                                   CancelToken token);
QCoro::Task<std::optional<std::string>> serverName(JellyfinClientPtr client, CancelToken token);

// Parallel browse operations.
QCoro::Task<ArtistTracks> artistTracks(JellyfinClientPtr client, ItemID artist, CancelToken token);
QCoro::Task<LibraryCounts> libraryCounts(JellyfinClientPtr client, CancelToken token);
QCoro::Task<std::vector<Genre>> genres(JellyfinClientPtr client, CancelToken token);
// Shares its name with a JellyfinServer member, as hasFavourites and others do. Inside that class
// an unqualified call finds the member first, so the free function has to be called as
// jellyfin::favouriteItems.
QCoro::Task<Favourites> favouriteItems(JellyfinClientPtr client, CancelToken token);
QCoro::Task<bool> hasFavourites(JellyfinClientPtr client, CancelToken token);
QCoro::Task<ArtistDetail> artistDetail(JellyfinClientPtr client, ItemID artist, CancelToken token);
QCoro::Task<AlbumDetail> albumDetail(JellyfinClientPtr client, ItemID album, CancelToken token);
QCoro::Task<SearchResults> search(JellyfinClientPtr client, std::string query, int64_t limit, CancelToken token);

// Playlist and favourite writes.
QCoro::Task<void> addToPlaylist(JellyfinClientPtr client, ItemID playlist, std::vector<ItemID> items,
                                CancelToken token);
// Takes entry ids, which are strings, while addToPlaylist takes item ids. The differing types keep
// the two from being swapped by accident.
QCoro::Task<void> removeFromPlaylist(JellyfinClientPtr client, ItemID playlist, std::vector<std::string> entryIDs,
                                     CancelToken token);
QCoro::Task<void> movePlaylistEntry(JellyfinClientPtr client, ItemID playlist, std::string entryID, int64_t newIndex,
                                    CancelToken token);
QCoro::Task<void> renamePlaylist(JellyfinClientPtr client, ItemID playlist, std::string name, CancelToken token);
// A definition that keeps the parameter name item hides the helper item() in its body; there the
// helper needs its qualified name. The same holds for setFavourite.
QCoro::Task<void> deleteItem(JellyfinClientPtr client, ItemID item, CancelToken token);
QCoro::Task<void> setFavourite(JellyfinClientPtr client, ItemID item, bool favourite, CancelToken token);

// Server identity and the stored play-on key.
QCoro::Task<std::optional<std::string>> serverID(JellyfinClientPtr client, CancelToken token);
QCoro::Task<std::optional<SharedPlayerKey>> remotePlayerKey(JellyfinClientPtr client, CancelToken token);
// Returns a key outright, unlike remotePlayerKey, so having none to return can only be reported by
// throwing.
QCoro::Task<SharedPlayerKey> storeRemotePlayerKey(JellyfinClientPtr client, CancelToken token);

// Sign-in.
QCoro::Task<ServerInfo> serverInfo(JellyfinClientPtr client, CancelToken token);
QCoro::Task<QuickConnectSession> startQuickConnect(JellyfinClientPtr client, CancelToken token);
// The optional keeps "no account" apart from a thrown error, so a polling caller has to test the
// result before using it.
QCoro::Task<std::optional<Account>> pollQuickConnect(JellyfinClientPtr client, QuickConnectSession session,
                                                     CancelToken token);
QCoro::Task<Account> signIn(JellyfinClientPtr client, std::string userName, std::string password, CancelToken token);
QCoro::Task<void> signOut(JellyfinClientPtr client, CancelToken token);

} // namespace ostrel::jellyfin
