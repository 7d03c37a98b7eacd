#pragma once
// JellyfinServer: the Jellyfin client, the one implementation of MusicServer and AccountService.
//
// Lifecycle: immutable after construction and safe to share (the album lists in flight are its one
// inner state, see albums()); creating it sends nothing. The app
// makes one from the signed-in Account for a session (JellyfinServerOptions::forAccount), and one
// from the typed address alone (no token, no user id) for the sign-in steps. Dropping it while operations run is safe: each running
// operation holds the client state it needs (JellyfinClient.h).
// Thread: operations are called, and complete, on a thread that runs a Qt event loop (the main
// thread in the app); large answers are decoded and converted on the worker pool in between.
// Loaders: injectable (tests pass a recording loader). Without one, an HttpLoader is made on the
// constructing thread, which must then be the thread that calls the operations and drops the object;
// the audio loaders default to the given loader, else to a ThreadHttpLoader (each calling thread
// sends through its own HttpLoader, so the audio network thread can own the range reads and streams).
//
// Requests: every request goes through makeRequest (address with the path prefix kept, query items
// percent-encoded in the order given, ids encoded as single path segments, "Accept", the MediaBrowser
// "Authorization" header, 60 s time-out) and send (a transport failure is ServerError::unreachable,
// a cancellation CancellationError); the status rule is ServerError::fromStatus; answers are read by WireDecode.h (ServerError::other
// when they do not read).
//
// Printing never shows the token, the user id or the address: description() is
// "JellyfinServer(<redacted>)".
#include "OstrelCore/values/Account.h"
#include "OstrelJellyfin/JellyfinClient.h"
#include "OstrelServer/AccountService.h"
#include "OstrelServer/MusicServer.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

namespace jellyfin {
class AlbumLists;
}

class JellyfinServer final : public MusicServer, public AccountService {
public:
    explicit JellyfinServer(JellyfinServerOptions options);

    const QUrl &serverURL() const { return m_client->serverURL; }
    const std::optional<std::string> &userID() const { return m_client->userID; }
    bool hasToken() const { return m_client->token.has_value(); }
    std::string description() const { return "JellyfinServer(<redacted>)"; }

    // The request path (see JellyfinClient.h).
    HttpRequest makeRequest(QByteArray method, const QByteArray &encodedPath, const QueryItems &query,
                            std::optional<QByteArray> body, bool authorized) const;
    QCoro::Task<JellyfinAnswer> send(HttpRequest request, CancelToken token = {}) const;

    // The operations, each defined in the file of its subject (JellyfinAlbums.cpp, JellyfinArtists.cpp,
    // JellyfinPlaylists.cpp, JellyfinFavourites.cpp, JellyfinSearch.cpp, JellyfinLibrary.cpp,
    // JellyfinTracks.cpp, JellyfinPlayback.cpp, JellyfinReports.cpp, JellyfinMixes.cpp,
    // JellyfinIdentity.cpp, JellyfinSignIn.cpp; artwork here). Each one that is a coroutine copies
    // m_client into the task before its first suspension and touches nothing else of this object,
    // so the object may be dropped while the task runs.

    // The same account, every request marked background (HttpRequest::Priority).
    std::shared_ptr<MusicServer> backgroundServer() const override;

    // LibraryReads
    QCoro::Task<std::vector<Artist>> albumArtists(CancelToken token = {}) override;
    // Every album, the compilations and the soundtracks of one sort are read from one list asked
    // with the classification fields ("DateCreated,SortName,Genres,ProviderIds"): calls made while
    // that list is on its way share its one request (on the thread that made this object): every
    // album is the one read list they all hold, the compilations and soundtracks a list each of what
    // its filter keeps. A genre's albums are a request of their own.
    QCoro::Task<AlbumList> albums(AlbumSort sort, std::optional<AlbumFilter> filter, CancelToken token = {}) override;
    QCoro::Task<std::vector<Artist>> albumArtistsInGenre(std::vector<ItemID> genres, CancelToken token = {}) override;
    QCoro::Task<ArtistTracks> artistTracks(ItemID artist, CancelToken token = {}) override;
    QCoro::Task<FolderContents> folderContents(std::optional<ItemID> folder, CancelToken token = {}) override;
    QCoro::Task<LibraryCounts> libraryCounts(CancelToken token = {}) override;
    QCoro::Task<std::vector<Genre>> genres(CancelToken token = {}) override;
    QCoro::Task<Favourites> favouriteItems(CancelToken token = {}) override;
    QCoro::Task<bool> hasFavourites(CancelToken token = {}) override;
    QCoro::Task<ArtistDetail> artistDetail(ItemID artist, CancelToken token = {}) override;
    QCoro::Task<AlbumDetail> albumDetail(ItemID album, CancelToken token = {}) override;
    QCoro::Task<std::vector<Track>> albumTracks(ItemID album, CancelToken token = {}) override;
    QCoro::Task<std::vector<Playlist>> playlists(CancelToken token = {}) override;
    QCoro::Task<std::vector<PlaylistEntry>> playlistEntries(ItemID playlist, CancelToken token = {}) override;
    QCoro::Task<SearchResults> search(std::string query, int64_t limit, CancelToken token = {}) override;
    QCoro::Task<std::vector<Album>> searchAlbums(std::string query, int64_t limit, CancelToken token = {}) override;
    QCoro::Task<std::vector<Track>> scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                CancelToken token = {}) override;
    QCoro::Task<std::vector<Track>> poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                               CancelToken token = {}) override;
    QCoro::Task<std::vector<Album>> recentlyAddedAlbums(int64_t limit, CancelToken token = {}) override;
    QCoro::Task<std::vector<Album>> albumReleaseDates(CancelToken token = {}) override;
    QCoro::Task<std::vector<Track>> recentlyPlayedTracks(int64_t limit, CancelToken token = {}) override;
    QCoro::Task<std::map<ItemID, int64_t>> childCounts(std::vector<ItemID> items, CancelToken token = {}) override;
    std::optional<QUrl> artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                       int64_t maxWidth) const override;

    // LibraryWrites
    QCoro::Task<Playlist> createPlaylist(std::string name, std::vector<Track> tracks, CancelToken token = {}) override;
    QCoro::Task<void> addToPlaylist(ItemID playlist, std::vector<ItemID> items, CancelToken token = {}) override;
    QCoro::Task<void> removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                         CancelToken token = {}) override;
    QCoro::Task<void> movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                        CancelToken token = {}) override;
    QCoro::Task<void> renamePlaylist(ItemID playlist, std::string name, CancelToken token = {}) override;
    QCoro::Task<void> deleteItem(ItemID item, CancelToken token = {}) override;
    QCoro::Task<void> setFavourite(ItemID item, bool favourite, CancelToken token = {}) override;

    // AudioDelivery
    QCoro::Task<PlaybackPlan> playbackPlan(Track track, Quality quality, CancelToken token = {}) override;
    QCoro::Task<DownloadRequest> downloadRequest(Track track, Quality quality, PlaybackDevice device,
                                                 CancelToken token = {}) override;

    // PlayReports
    QCoro::Task<void> reportPlaybackStart(PlaybackPlan plan, double positionSeconds, CancelToken token = {}) override;
    QCoro::Task<void> reportPlaybackProgress(PlaybackPlan plan, double positionSeconds, bool paused,
                                             CancelToken token = {}) override;
    QCoro::Task<void> reportPlaybackStopped(PlaybackPlan plan, double positionSeconds, CancelToken token = {}) override;
    QCoro::Task<std::optional<Date>> lastPlayedDate(ItemID item, CancelToken token = {}) override;
    QCoro::Task<void> markPlayed(ItemID item, Date date, CancelToken token = {}) override;

    // MixesAndLyrics
    QCoro::Task<std::vector<Track>> instantMix(MixSeed seed, int64_t limit, CancelToken token = {}) override;
    QCoro::Task<std::optional<Lyrics>> lyrics(ItemID track, CancelToken token = {}) override;

    // ServerIdentity
    QCoro::Task<std::optional<std::string>> serverName(CancelToken token = {}) override;
    QCoro::Task<std::optional<std::string>> serverID(CancelToken token = {}) override;
    QCoro::Task<std::optional<SharedPlayerKey>> remotePlayerKey(CancelToken token = {}) override;
    QCoro::Task<SharedPlayerKey> storeRemotePlayerKey(CancelToken token = {}) override;

    // AccountService
    QCoro::Task<ServerInfo> serverInfo(CancelToken token = {}) override;
    QCoro::Task<QuickConnectSession> startQuickConnect(CancelToken token = {}) override;
    QCoro::Task<std::optional<Account>> pollQuickConnect(QuickConnectSession session, CancelToken token = {}) override;
    QCoro::Task<Account> signIn(std::string userName, std::string password, CancelToken token = {}) override;
    QCoro::Task<void> signOut(CancelToken token = {}) override;

private:
    explicit JellyfinServer(JellyfinClientPtr client);

    JellyfinClientPtr m_client;
    std::shared_ptr<jellyfin::AlbumLists> m_albumLists;
};

std::ostream &operator<<(std::ostream &out, const JellyfinServer &server);

} // namespace ostrel
