#include "OstrelJellyfin/JellyfinServer.h"

#include "OstrelJellyfin/JellyfinOperations.h"
#include "OstrelJellyfin/ThreadHttpLoader.h"
#include "OstrelPlatform/HttpLoader.h"

#include <ostream>

namespace ostrel {

namespace {

JellyfinLoaders withDefaults(JellyfinLoaders loaders)
{
    std::shared_ptr<HttpLoading> fallback;
    auto defaultLoader = [&fallback] {
        if (!fallback)
            fallback = std::make_shared<HttpLoader>();
        return fallback;
    };
    const bool loaderGiven = loaders.loader != nullptr;
    const bool streamLoaderGiven = loaders.streamLoader != nullptr;
    if (!loaders.audioLoader)
        loaders.audioLoader = loaderGiven ? loaders.loader : std::make_shared<ThreadHttpLoader>();
    if (!loaders.audioStreamLoader)
        loaders.audioStreamLoader = streamLoaderGiven ? loaders.streamLoader : std::make_shared<ThreadHttpLoader>();
    if (!loaders.loader)
        loaders.loader = defaultLoader();
    if (!loaders.streamLoader)
        loaders.streamLoader = defaultLoader();
    return loaders;
}

} // namespace

JellyfinServer::JellyfinServer(QUrl serverURL, std::optional<std::string> token, std::optional<std::string> userID,
                               std::string deviceID, std::string deviceName, std::string appVersion,
                               JellyfinLoaders loaders)
    : client_(std::make_shared<const JellyfinClient>(
          JellyfinClient{std::move(serverURL), std::move(token), std::move(userID), std::move(deviceID),
                         std::move(deviceName), std::move(appVersion), withDefaults(std::move(loaders))}))
{
}

JellyfinServer::JellyfinServer(const Account &account, std::string deviceID, std::string deviceName,
                               std::string appVersion, JellyfinLoaders loaders)
    : JellyfinServer(account.serverURL, account.token, account.userID, std::move(deviceID), std::move(deviceName),
                     std::move(appVersion), std::move(loaders))
{
}

HttpRequest JellyfinServer::makeRequest(QByteArray method, const QByteArray &encodedPath, const QueryItems &query,
                                        std::optional<QByteArray> body, bool authorized) const
{
    return client_->makeRequest(std::move(method), encodedPath, query, std::move(body), authorized);
}

QCoro::Task<JellyfinAnswer> JellyfinServer::send(HttpRequest request, CancelToken token) const
{
    return jellyfin::send(client_, std::move(request), std::move(token));
}

std::ostream &operator<<(std::ostream &out, const JellyfinServer &server) { return out << server.description(); }

// --- MusicServer: library ---------------------------------------------------------------------------

QCoro::Task<std::vector<Artist>> JellyfinServer::albumArtists(CancelToken token)
{
    return jellyfin::albumArtists(client_, std::nullopt, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::albums(AlbumSort sort, std::optional<AlbumFilter> filter,
                                                       CancelToken token)
{
    return jellyfin::albums(client_, sort, std::move(filter), std::move(token));
}

QCoro::Task<std::vector<Artist>> JellyfinServer::albumArtistsInGenre(std::vector<ItemID> genres, CancelToken token)
{
    return jellyfin::albumArtists(client_, std::move(genres), std::move(token));
}

QCoro::Task<ArtistTracks> JellyfinServer::artistTracks(ItemID artist, CancelToken token)
{
    return jellyfin::artistTracks(client_, std::move(artist), std::move(token));
}

QCoro::Task<FolderContents> JellyfinServer::folderContents(std::optional<ItemID> folder, CancelToken token)
{
    return jellyfin::folderContents(client_, std::move(folder), std::move(token));
}

QCoro::Task<LibraryCounts> JellyfinServer::libraryCounts(CancelToken token)
{
    return jellyfin::libraryCounts(client_, std::move(token));
}

QCoro::Task<std::vector<Genre>> JellyfinServer::genres(CancelToken token)
{
    return jellyfin::genres(client_, std::move(token));
}

QCoro::Task<Favourites> JellyfinServer::favouriteItems(CancelToken token)
{
    return jellyfin::favouriteItems(client_, std::move(token));
}

QCoro::Task<bool> JellyfinServer::hasFavourites(CancelToken token)
{
    return jellyfin::hasFavourites(client_, std::move(token));
}

QCoro::Task<ArtistDetail> JellyfinServer::artistDetail(ItemID artist, CancelToken token)
{
    return jellyfin::artistDetail(client_, std::move(artist), std::move(token));
}

QCoro::Task<AlbumDetail> JellyfinServer::albumDetail(ItemID album, CancelToken token)
{
    return jellyfin::albumDetail(client_, std::move(album), std::move(token));
}

QCoro::Task<SearchResults> JellyfinServer::search(std::string query, int64_t limit, CancelToken token)
{
    return jellyfin::search(client_, std::move(query), limit, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                            CancelToken token)
{
    return jellyfin::scopeTracks(client_, std::move(scope), std::move(order), limit, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                                           CancelToken token)
{
    return jellyfin::poolTracks(client_, std::move(pool), order, limit, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::recentlyAddedAlbums(int64_t limit, CancelToken token)
{
    return jellyfin::recentlyAddedAlbums(client_, limit, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::albumReleaseDates(CancelToken token)
{
    return jellyfin::albumReleaseDates(client_, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::recentlyPlayedTracks(int64_t limit, CancelToken token)
{
    return jellyfin::recentlyPlayedTracks(client_, limit, std::move(token));
}

QCoro::Task<std::map<ItemID, int64_t>> JellyfinServer::childCounts(std::vector<ItemID> items, CancelToken token)
{
    return jellyfin::childCounts(client_, std::move(items), std::move(token));
}

QCoro::Task<std::optional<std::string>> JellyfinServer::serverName(CancelToken token)
{
    return jellyfin::serverName(client_, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::searchAlbums(std::string query, int64_t limit, CancelToken token)
{
    return jellyfin::searchAlbums(client_, std::move(query), limit, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::albumTracks(ItemID album, CancelToken token)
{
    return jellyfin::albumTracks(client_, std::move(album), std::move(token));
}

QCoro::Task<std::vector<Playlist>> JellyfinServer::playlists(CancelToken token)
{
    return jellyfin::playlists(client_, std::move(token));
}

QCoro::Task<std::vector<PlaylistEntry>> JellyfinServer::playlistEntries(ItemID playlist, CancelToken token)
{
    return jellyfin::playlistEntries(client_, std::move(playlist), std::move(token));
}

// --- MusicServer: edits ------------------------------------------------------------------------------

QCoro::Task<void> JellyfinServer::addToPlaylist(ItemID playlist, std::vector<ItemID> items, CancelToken token)
{
    return jellyfin::addToPlaylist(client_, std::move(playlist), std::move(items), std::move(token));
}

QCoro::Task<void> JellyfinServer::removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                                     CancelToken token)
{
    return jellyfin::removeFromPlaylist(client_, std::move(playlist), std::move(entryIDs), std::move(token));
}

QCoro::Task<void> JellyfinServer::movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                                    CancelToken token)
{
    return jellyfin::movePlaylistEntry(client_, std::move(playlist), std::move(entryID), newIndex, std::move(token));
}

QCoro::Task<void> JellyfinServer::renamePlaylist(ItemID playlist, std::string name, CancelToken token)
{
    return jellyfin::renamePlaylist(client_, std::move(playlist), std::move(name), std::move(token));
}

QCoro::Task<void> JellyfinServer::deleteItem(ItemID item, CancelToken token)
{
    return jellyfin::deleteItem(client_, std::move(item), std::move(token));
}

QCoro::Task<void> JellyfinServer::setFavourite(ItemID item, bool favourite, CancelToken token)
{
    return jellyfin::setFavourite(client_, std::move(item), favourite, std::move(token));
}

// --- MusicServer: artwork ----------------------------------------------------------------------------

std::optional<QUrl> JellyfinServer::artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                                   int64_t maxWidth) const
{
    try {
        return client_->makeURL(endpointPath({"Items", pathSegment(item.rawValue).constData(), "Images", "Primary"}),
                                {QueryItem{"tag", tag}, QueryItem{"maxWidth", std::to_string(maxWidth)}});
    } catch (const ServerError &) {
        return std::nullopt;
    }
}

// --- MusicServer: play-on identity -------------------------------------------------------------------

QCoro::Task<std::optional<std::string>> JellyfinServer::serverID(CancelToken token)
{
    return jellyfin::serverID(client_, std::move(token));
}

QCoro::Task<std::optional<SharedPlayerKey>> JellyfinServer::remotePlayerKey(CancelToken token)
{
    return jellyfin::remotePlayerKey(client_, std::move(token));
}

QCoro::Task<SharedPlayerKey> JellyfinServer::storeRemotePlayerKey(CancelToken token)
{
    return jellyfin::storeRemotePlayerKey(client_, std::move(token));
}

// --- AccountService ----------------------------------------------------------------------------------

QCoro::Task<ServerInfo> JellyfinServer::serverInfo(CancelToken token)
{
    return jellyfin::serverInfo(client_, std::move(token));
}

QCoro::Task<QuickConnectSession> JellyfinServer::startQuickConnect(CancelToken token)
{
    return jellyfin::startQuickConnect(client_, std::move(token));
}

QCoro::Task<std::optional<Account>> JellyfinServer::pollQuickConnect(QuickConnectSession session, CancelToken token)
{
    return jellyfin::pollQuickConnect(client_, std::move(session), std::move(token));
}

QCoro::Task<Account> JellyfinServer::signIn(std::string userName, std::string password, CancelToken token)
{
    return jellyfin::signIn(client_, std::move(userName), std::move(password), std::move(token));
}

QCoro::Task<void> JellyfinServer::signOut(CancelToken token)
{
    return jellyfin::signOut(client_, std::move(token));
}

} // namespace ostrel
