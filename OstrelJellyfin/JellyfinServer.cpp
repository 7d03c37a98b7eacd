#include "OstrelJellyfin/JellyfinServer.h"

#include "OstrelJellyfin/JellyfinOperations.h"
#include "OstrelJellyfin/ThreadHttpLoader.h"
#include "OstrelPlatform/http/HttpLoader.h"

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
    : m_client(std::make_shared<const JellyfinClient>(
          JellyfinClient{std::move(serverURL), std::move(token), std::move(userID), std::move(deviceID),
                         std::move(deviceName), std::move(appVersion), withDefaults(std::move(loaders))}))
{}

JellyfinServer::JellyfinServer(const Account &account, std::string deviceID, std::string deviceName,
                               std::string appVersion, JellyfinLoaders loaders)
    : JellyfinServer(account.serverURL, account.token, account.userID, std::move(deviceID), std::move(deviceName),
                     std::move(appVersion), std::move(loaders))
{}

HttpRequest JellyfinServer::makeRequest(QByteArray method, const QByteArray &encodedPath, const QueryItems &query,
                                        std::optional<QByteArray> body, bool authorized) const
{
    return m_client->makeRequest(std::move(method), encodedPath, query, std::move(body), authorized);
}

QCoro::Task<JellyfinAnswer> JellyfinServer::send(HttpRequest request, CancelToken token) const
{
    return jellyfin::send(m_client, std::move(request), std::move(token));
}

std::ostream &operator<<(std::ostream &out, const JellyfinServer &server)
{
    return out << server.description();
}

// --- MusicServer: library ---------------------------------------------------------------------------

QCoro::Task<std::vector<Artist>> JellyfinServer::albumArtists(CancelToken token)
{
    return jellyfin::albumArtists(m_client, std::nullopt, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::albums(AlbumSort sort, std::optional<AlbumFilter> filter,
                                                       CancelToken token)
{
    return jellyfin::albums(m_client, sort, std::move(filter), std::move(token));
}

QCoro::Task<std::vector<Artist>> JellyfinServer::albumArtistsInGenre(std::vector<ItemID> genres, CancelToken token)
{
    return jellyfin::albumArtists(m_client, std::move(genres), std::move(token));
}

QCoro::Task<ArtistTracks> JellyfinServer::artistTracks(ItemID artist, CancelToken token)
{
    return jellyfin::artistTracks(m_client, std::move(artist), std::move(token));
}

QCoro::Task<FolderContents> JellyfinServer::folderContents(std::optional<ItemID> folder, CancelToken token)
{
    return jellyfin::folderContents(m_client, std::move(folder), std::move(token));
}

QCoro::Task<LibraryCounts> JellyfinServer::libraryCounts(CancelToken token)
{
    return jellyfin::libraryCounts(m_client, std::move(token));
}

QCoro::Task<std::vector<Genre>> JellyfinServer::genres(CancelToken token)
{
    return jellyfin::genres(m_client, std::move(token));
}

QCoro::Task<Favourites> JellyfinServer::favouriteItems(CancelToken token)
{
    return jellyfin::favouriteItems(m_client, std::move(token));
}

QCoro::Task<bool> JellyfinServer::hasFavourites(CancelToken token)
{
    return jellyfin::hasFavourites(m_client, std::move(token));
}

QCoro::Task<ArtistDetail> JellyfinServer::artistDetail(ItemID artist, CancelToken token)
{
    return jellyfin::artistDetail(m_client, std::move(artist), std::move(token));
}

QCoro::Task<AlbumDetail> JellyfinServer::albumDetail(ItemID album, CancelToken token)
{
    return jellyfin::albumDetail(m_client, std::move(album), std::move(token));
}

QCoro::Task<SearchResults> JellyfinServer::search(std::string query, int64_t limit, CancelToken token)
{
    return jellyfin::search(m_client, std::move(query), limit, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                            CancelToken token)
{
    return jellyfin::scopeTracks(m_client, std::move(scope), std::move(order), limit, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                                           CancelToken token)
{
    return jellyfin::poolTracks(m_client, std::move(pool), order, limit, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::recentlyAddedAlbums(int64_t limit, CancelToken token)
{
    return jellyfin::recentlyAddedAlbums(m_client, limit, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::albumReleaseDates(CancelToken token)
{
    return jellyfin::albumReleaseDates(m_client, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::recentlyPlayedTracks(int64_t limit, CancelToken token)
{
    return jellyfin::recentlyPlayedTracks(m_client, limit, std::move(token));
}

QCoro::Task<std::map<ItemID, int64_t>> JellyfinServer::childCounts(std::vector<ItemID> items, CancelToken token)
{
    return jellyfin::childCounts(m_client, std::move(items), std::move(token));
}

QCoro::Task<std::optional<std::string>> JellyfinServer::serverName(CancelToken token)
{
    return jellyfin::serverName(m_client, std::move(token));
}

QCoro::Task<std::vector<Album>> JellyfinServer::searchAlbums(std::string query, int64_t limit, CancelToken token)
{
    return jellyfin::searchAlbums(m_client, std::move(query), limit, std::move(token));
}

QCoro::Task<std::vector<Track>> JellyfinServer::albumTracks(ItemID album, CancelToken token)
{
    return jellyfin::albumTracks(m_client, std::move(album), std::move(token));
}

QCoro::Task<std::vector<Playlist>> JellyfinServer::playlists(CancelToken token)
{
    return jellyfin::playlists(m_client, std::move(token));
}

QCoro::Task<std::vector<PlaylistEntry>> JellyfinServer::playlistEntries(ItemID playlist, CancelToken token)
{
    return jellyfin::playlistEntries(m_client, std::move(playlist), std::move(token));
}

// --- MusicServer: edits ------------------------------------------------------------------------------

QCoro::Task<void> JellyfinServer::addToPlaylist(ItemID playlist, std::vector<ItemID> items, CancelToken token)
{
    return jellyfin::addToPlaylist(m_client, std::move(playlist), std::move(items), std::move(token));
}

QCoro::Task<void> JellyfinServer::removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                                     CancelToken token)
{
    return jellyfin::removeFromPlaylist(m_client, std::move(playlist), std::move(entryIDs), std::move(token));
}

QCoro::Task<void> JellyfinServer::movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                                    CancelToken token)
{
    return jellyfin::movePlaylistEntry(m_client, std::move(playlist), std::move(entryID), newIndex, std::move(token));
}

QCoro::Task<void> JellyfinServer::renamePlaylist(ItemID playlist, std::string name, CancelToken token)
{
    return jellyfin::renamePlaylist(m_client, std::move(playlist), std::move(name), std::move(token));
}

QCoro::Task<void> JellyfinServer::deleteItem(ItemID item, CancelToken token)
{
    return jellyfin::deleteItem(m_client, std::move(item), std::move(token));
}

QCoro::Task<void> JellyfinServer::setFavourite(ItemID item, bool favourite, CancelToken token)
{
    return jellyfin::setFavourite(m_client, std::move(item), favourite, std::move(token));
}

// --- MusicServer: artwork ----------------------------------------------------------------------------

std::optional<QUrl> JellyfinServer::artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                                   int64_t maxWidth) const
{
    try {
        return m_client->makeURL(endpointPath({"Items", pathSegment(item.rawValue).constData(), "Images", "Primary"}),
                                 {QueryItem{"tag", tag}, QueryItem{"maxWidth", std::to_string(maxWidth)}});
    } catch (const ServerError &) {
        return std::nullopt;
    }
}

// --- MusicServer: play-on identity -------------------------------------------------------------------

QCoro::Task<std::optional<std::string>> JellyfinServer::serverID(CancelToken token)
{
    return jellyfin::serverID(m_client, std::move(token));
}

QCoro::Task<std::optional<SharedPlayerKey>> JellyfinServer::remotePlayerKey(CancelToken token)
{
    return jellyfin::remotePlayerKey(m_client, std::move(token));
}

QCoro::Task<SharedPlayerKey> JellyfinServer::storeRemotePlayerKey(CancelToken token)
{
    return jellyfin::storeRemotePlayerKey(m_client, std::move(token));
}

// --- AccountService ----------------------------------------------------------------------------------

QCoro::Task<ServerInfo> JellyfinServer::serverInfo(CancelToken token)
{
    return jellyfin::serverInfo(m_client, std::move(token));
}

QCoro::Task<QuickConnectSession> JellyfinServer::startQuickConnect(CancelToken token)
{
    return jellyfin::startQuickConnect(m_client, std::move(token));
}

QCoro::Task<std::optional<Account>> JellyfinServer::pollQuickConnect(QuickConnectSession session, CancelToken token)
{
    return jellyfin::pollQuickConnect(m_client, std::move(session), std::move(token));
}

QCoro::Task<Account> JellyfinServer::signIn(std::string userName, std::string password, CancelToken token)
{
    return jellyfin::signIn(m_client, std::move(userName), std::move(password), std::move(token));
}

QCoro::Task<void> JellyfinServer::signOut(CancelToken token)
{
    return jellyfin::signOut(m_client, std::move(token));
}

} // namespace ostrel
