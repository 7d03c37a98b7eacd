/*
 * Resolves a collection to its tracks and plays, queues or downloads it over whichever services
 * the session supplied. availability picks the source, storedTracks reads the store for it, and
 * collectionTracks adds the server and, when that is unreachable, the files on disk;
 * enqueueCollection builds on this, while playScope asks the server alone. Longer work gets its
 * own copy of the context in a free coroutine, so the object it was called on may go meanwhile.
 * DownloadStoreLibrary adapts the download store to the interface the context reads.
 */
#include "OstrelScreens/library/context/LibraryContext.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/LoadState.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelStore/ports/NetworkStatus.h"

namespace ostrel {

// --- DownloadStoreLibrary ------------------------------------------------------------------------------

DownloadStoreLibrary::DownloadStoreLibrary(std::shared_ptr<DownloadStore> store, std::shared_ptr<NetworkStatus> network)
    : m_store(std::move(store)), m_network(std::move(network))
{}

// The receiver bounds the connection: Qt drops it when the receiver is destroyed, so the callback
// may refer to the receiver but to nothing that dies sooner. Without a store nothing is connected.
void DownloadStoreLibrary::onChanged(QObject *receiver, std::function<void()> changed) const
{
    if (m_store)
        QObject::connect(m_store.get(), &DownloadStore::revisionChanged, receiver, std::move(changed));
}

// Precondition: m_store is set. The forwarding methods below rely on it too, whereas onChanged
// accepts a missing store.
DownloadState DownloadStoreLibrary::downloadState(const CollectionRef &collection) const
{
    return m_store->downloadState(collection);
}

bool DownloadStoreLibrary::isOnline() const
{
    // Without a network status the library counts as online, so the server is tried rather than
    // ruled out.
    return !m_network || m_network->isOnline();
}

bool DownloadStoreLibrary::isDownloaded(const ItemID &track) const
{
    return m_store->isDownloaded(track);
}

std::optional<std::vector<Track>> DownloadStoreLibrary::albumTracks(const ItemID &album) const
{
    return m_store->albumTracks(album);
}

std::optional<std::vector<Track>> DownloadStoreLibrary::downloadedAlbumTracks(const ItemID &album) const
{
    return m_store->downloadedAlbumTracks(album);
}

std::optional<std::vector<PlaylistEntry>> DownloadStoreLibrary::savedPlaylistEntries(const ItemID &playlist) const
{
    return m_store->savedPlaylistEntries(playlist);
}

std::optional<std::vector<PlaylistEntry>> DownloadStoreLibrary::downloadedPlaylistEntries(const ItemID &playlist) const
{
    return m_store->downloadedPlaylistEntries(playlist);
}

std::optional<ArtistDetail> DownloadStoreLibrary::savedArtistDetail(const ItemID &artist) const
{
    return m_store->savedArtistDetail(artist);
}

std::optional<ArtistDetail> DownloadStoreLibrary::downloadedArtistDetail(const ItemID &artist) const
{
    return m_store->downloadedArtistDetail(artist);
}

std::optional<AlbumDetail> DownloadStoreLibrary::savedAlbumDetail(const ItemID &album) const
{
    return m_store->savedAlbumDetail(album);
}

std::optional<AlbumDetail> DownloadStoreLibrary::downloadedAlbumDetail(const ItemID &album) const
{
    return m_store->downloadedAlbumDetail(album);
}

void DownloadStoreLibrary::renamePlaylist(const ItemID &playlist, const std::string &name)
{
    m_store->renamePlaylist(playlist, name);
}

std::vector<Album> DownloadStoreLibrary::downloadedAlbums() const
{
    return m_store->downloadedAlbums();
}

std::vector<Artist> DownloadStoreLibrary::downloadedArtists() const
{
    return m_store->downloadedArtists();
}

std::vector<Playlist> DownloadStoreLibrary::downloadedPlaylists() const
{
    return m_store->downloadedPlaylists();
}

int64_t DownloadStoreLibrary::collectionBytes(const std::vector<Track> &tracks) const
{
    if (tracks.empty())
        return 0;
    // The store reads only the tracks of the collection; the reference names the first.
    return m_store->collectionBytes(DownloadCollection{CollectionRef::track(tracks.front()), tracks, {}});
}

QCoro::Task<void> DownloadStoreLibrary::sync()
{
    // The local copy keeps the store alive until the wait ends, even if this adapter is destroyed
    // meanwhile; nothing after the wait reads a member. download and removeDownload do the same.
    const std::shared_ptr<DownloadStore> store = m_store;
    co_await store->sync(false);
}

QCoro::Task<void> DownloadStoreLibrary::download(CollectionRef collection)
{
    const std::shared_ptr<DownloadStore> store = m_store;
    co_await store->download(std::move(collection));
}

QCoro::Task<void> DownloadStoreLibrary::removeDownload(CollectionRef collection)
{
    const std::shared_ptr<DownloadStore> store = m_store;
    co_await store->removeDownload(std::move(collection));
}

// --- LibraryContext ------------------------------------------------------------------------------------

namespace {

constexpr const char *area = "library";

// Keeps the playlist's order and its repeats: entries A, B, A give three tracks.
std::vector<Track> entryTracks(std::vector<PlaylistEntry> entries)
{
    std::vector<Track> tracks;
    tracks.reserve(entries.size());
    for (auto &entry : entries)
        tracks.push_back(std::move(entry.track));
    return tracks;
}

// Each album's tracks from `tracksOf`, album by album.
template <typename TracksOf>
std::vector<Track> albumByAlbum(const std::optional<ArtistDetail> &detail, TracksOf tracksOf)
{
    // An album for which tracksOf has no list is skipped rather than ending the walk: with 2
    // tracks for the first album, none for the second and 3 for the third, the result is 5 tracks
    // in album order.
    std::vector<Track> tracks;
    if (!detail)
        return tracks;
    for (const Album &album : detail->albums)
        if (const std::optional<std::vector<Track>> albumTracks = tracksOf(album.id))
            tracks.insert(tracks.end(), albumTracks->begin(), albumTracks->end());
    return tracks;
}

// Only an artist's request depends on shuffled; albums and playlists come in the server's order
// whatever it says.
QCoro::Task<std::vector<Track>> serverTracks(std::shared_ptr<MusicServer> server, CollectionRef collection,
                                             bool shuffled)
{
    const ItemID id = collection.itemID();
    switch (collection.kind()) {
    case CollectionKind::album:
        co_return co_await server->albumTracks(id);
    case CollectionKind::playlist:
        co_return entryTracks(co_await server->playlistEntries(id));
    case CollectionKind::artist: {
        // Arguments as locals: GCC 12 frees temporaries of a co_await expression twice.
        LibraryScope scope = LibraryScope::artist(id);
        LibraryPlayOrder order = shuffled ? LibraryPlayOrder::shuffled() : LibraryPlayOrder::sorted(AlbumSort::year);
        co_return co_await server->scopeTracks(std::move(scope), std::move(order), LibraryContext::artistTrackLimit);
    }
    case CollectionKind::track:
        break;
    }
    co_return std::vector<Track>{*collection.trackValue()};
}

// Tries the sources in a fixed order: the track itself, the store, the server (or fromServer in
// its place), then the files on disk if the server is unreachable. The ServerError is thrown on
// when the server fails and no files can step in.
QCoro::Task<std::vector<Track>> collectionTracks(LibraryContext context, CollectionRef collection, bool shuffled,
                                                 LibraryContext::ServerTracks fromServer = {})
{
    if (const Track *track = collection.trackValue())
        co_return std::vector<Track>{*track};
    if (std::optional<std::vector<Track>> stored = context.storedTracks(collection)) {
        // Online, a download still being prepared has no list yet: the server has one.
        const bool preparingOnline =
            stored->empty() && context.downloads && context.downloads->isOnline() && context.isPreparing(collection);
        // Apart from that case an empty list from the store is final: a saved playlist without
        // entries gives no tracks and sends no request.
        if (!preparingOnline)
            co_return std::move(*stored);
    }
    std::optional<ServerError> failure;
    try {
        if (fromServer)
            co_return co_await fromServer();
        co_return co_await serverTracks(context.server, collection, shuffled);
    } catch (const ServerError &error) {
        failure = error;
    }
    // Only an unreachable server opens the way to the files; any other ServerError is passed on
    // even when files are present. Exceptions of other types are not caught here at all.
    if (*failure == ServerError::Kind::unreachable) {
        std::vector<Track> kept = context.downloadedTracks(collection);
        if (!kept.empty())
            co_return kept;
    }
    throw *failure;
}

// Returns the text to show, or none when there is nothing to report. None also comes back when the
// player is gone, so it does not prove that music plays.
QCoro::Task<std::optional<std::string>> playScope(LibraryContext context, LibraryScope scope, LibraryPlayOrder order,
                                                  PlayContext playContext)
{
    std::vector<Track> tracks;
    std::optional<ServerError> failure;
    try {
        tracks =
            co_await context.server->scopeTracks(std::move(scope), std::move(order), LibraryContext::scopeTrackLimit);
    } catch (const ServerError &error) {
        failure = error;
    }
    if (failure) {
        if (context.onServerError)
            context.onServerError(*failure);
        co_return loadStateMessage(loadState(*failure));
    }
    if (tracks.empty())
        co_return std::string(LibraryContext::nothingToPlayText);
    // The player may have gone with its session while the server answered.
    if (Player *player = context.player.data())
        co_await player->play(std::move(tracks), std::nullopt, false, std::move(playContext), true);
    co_return std::nullopt;
}

// A single track gets no context, so what is queued from it names no album, playlist or artist as
// its origin. The other kinds rely on the value that matches their kind being set.
std::optional<PlayContext> collectionContext(const CollectionRef &collection)
{
    switch (collection.kind()) {
    case CollectionKind::album:
        return PlayContext::album(*collection.albumValue());
    case CollectionKind::playlist:
        return PlayContext::playlist(*collection.playlistValue());
    case CollectionKind::artist:
        return PlayContext::artist(*collection.artistValue());
    case CollectionKind::track:
        break;
    }
    return std::nullopt;
}

// Tracks the caller already holds are queued as given, without asking the store or the server, and
// the collection then only supplies the play context. An empty list means that the collection is
// resolved first.
QCoro::Task<void> enqueueCollection(LibraryContext context, CollectionRef collection, QueuePlacement placement,
                                    std::vector<Track> tracks, CancelToken token)
{
    if (tracks.empty()) {
        std::optional<ServerError> failure;
        try {
            tracks = co_await collectionTracks(context, collection, false);
        } catch (const ServerError &error) {
            failure = error;
        }
        if (failure) {
            // Checked before the error is reported, so a cancelled request raises neither a
            // session error nor a notice.
            if (token.isCancelled())
                co_return;
            if (context.onServerError)
                context.onServerError(*failure);
            if (context.edits)
                context.edits->setNotice(LibraryEdits::failureText(*failure));
            co_return;
        }
    }
    if (token.isCancelled() || tracks.empty())
        co_return;
    // The player may have gone with its session while the tracks were resolved.
    Player *player = context.player.data();
    if (!player)
        co_return;
    std::optional<PlayContext> playContext = collectionContext(collection);
    if (placement == QueuePlacement::next)
        co_await player->playNext(std::move(tracks), std::move(playContext));
    else
        co_await player->addToQueue(std::move(tracks), std::move(playContext));
}

// The arguments together tell the edit: a name means a rename, no name with listChanged is treated
// as a deletion, and no name without it as a change inside the playlist. The new name reaches the
// downloads and the watch before the first wait, so neither shows the old one during the sync.
QCoro::Task<void> followPlaylistEdit(LibraryContext context, ItemID id, std::optional<std::string> newName,
                                     bool listChanged)
{
    if (listChanged && context.edits)
        context.edits->raisePlaylistsRevision();
    Playlist keyOnly;
    keyOnly.id = id;
    const CollectionRef collection = CollectionRef::playlist(std::move(keyOnly));
    if (newName) {
        if (context.downloads)
            context.downloads->renamePlaylist(id, *newName);
        if (context.watch)
            context.watch->renamePlaylist(id, *newName);
    }
    // A playlist that is not kept offline skips the sync. A failed sync is only logged, because
    // the watch still has to hear of the edit.
    if (context.downloads && context.downloads->downloadState(collection).kind != DownloadState::Kind::notDownloaded) {
        try {
            co_await context.downloads->sync();
        } catch (const std::exception &error) {
            log::debug(area, std::string("playlist sync after an edit ended: ") + error.what());
        }
    }
    // The watch model may have gone with its session during the sync.
    const std::shared_ptr<WatchPlaylistsModel> watch = context.watch;
    if (!watch || !watch->isPicked(id))
        co_return;
    // A rename also changes the list, so listChanged alone does not mean a deletion: a new name
    // with listChanged set gives false here and only tells the link, while no name with it set
    // loads the watch model again.
    const bool deleted = !newName && listChanged;
    if (deleted)
        co_await watch->load();
    else
        watch->link().playlistsChanged();
}

} // namespace

LibraryContext LibraryContext::make(Services services)
{
    LibraryContext context;
    context.server = std::move(services.server);
    context.player = std::move(services.player);
    context.downloads = std::move(services.downloads);
    context.watch = std::move(services.watch);
    context.onServerError = std::move(services.onServerError);
    // Built last and from the context's own members, since those of services have been moved from.
    // Copies of the context share this one object, so an edit made through one copy is seen
    // through the others.
    context.edits = std::make_shared<LibraryEdits>(context.server, context.onServerError);
    return context;
}

QCoro::Task<std::optional<std::string>> LibraryContext::play(LibraryScope scope, LibraryPlayOrder order,
                                                             PlayContext context) const
{
    // Not a coroutine itself: *this is copied into the frame of playScope, so the caller's context
    // need not live until the task ends. playlistChanged, tracks and enqueue work the same way.
    return playScope(*this, std::move(scope), std::move(order), std::move(context));
}

QCoro::Task<void> LibraryContext::playlistChanged(ItemID playlist, std::optional<std::string> newName,
                                                  bool listChanged) const
{
    return followPlaylistEdit(*this, std::move(playlist), std::move(newName), listChanged);
}

DetailSource LibraryContext::availability(const CollectionRef &collection) const
{
    if (!downloads)
        return DetailSource::server;
    // An album's tracks may be in the store without a download of the album itself, so albums get
    // a second look; for the other kinds the collection's own download state decides.
    bool stored = downloads->downloadState(collection).kind != DownloadState::Kind::notDownloaded;
    if (!stored && collection.kind() == CollectionKind::album)
        stored = downloads->albumTracks(collection.itemID()).has_value();
    return chooseDetailSource(stored, downloads->isOnline());
}

// The list holds only what is downloaded, so it may be shorter than the collection, and an empty
// one means that nothing is here.
std::vector<Track> LibraryContext::downloadedTracks(const CollectionRef &collection) const
{
    if (!downloads)
        return {};
    const ItemID &id = collection.itemID();
    switch (collection.kind()) {
    case CollectionKind::album:
        return downloads->downloadedAlbumTracks(id).value_or(std::vector<Track>{});
    case CollectionKind::playlist:
        return entryTracks(downloads->downloadedPlaylistEntries(id).value_or(std::vector<PlaylistEntry>{}));
    case CollectionKind::artist:
        return albumByAlbum(downloads->downloadedArtistDetail(id),
                            [&](const ItemID &album) { return downloads->downloadedAlbumTracks(album); });
    case CollectionKind::track:
        break;
    }
    if (downloads->isDownloaded(id))
        return {*collection.trackValue()};
    return {};
}

// No value and an empty list differ: no value sends the caller to the server, an empty list is the
// store's own answer.
std::optional<std::vector<Track>> LibraryContext::storedTracks(const CollectionRef &collection) const
{
    switch (availability(collection)) {
    case DetailSource::server:
        return std::nullopt;
    case DetailSource::storeHeld:
        return downloadedTracks(collection);
    case DetailSource::storeFull:
        break;
    }
    // downloads is set from here on, since availability answers server without it and that case
    // has already returned.
    const ItemID &id = collection.itemID();
    switch (collection.kind()) {
    case CollectionKind::album:
        return downloads->albumTracks(id).value_or(std::vector<Track>{});
    case CollectionKind::playlist:
        return entryTracks(downloads->savedPlaylistEntries(id).value_or(std::vector<PlaylistEntry>{}));
    case CollectionKind::artist:
        return albumByAlbum(downloads->savedArtistDetail(id),
                            [&](const ItemID &album) { return downloads->albumTracks(album); });
    case CollectionKind::track:
        break;
    }
    return std::vector<Track>{*collection.trackValue()};
}

QCoro::Task<std::vector<Track>> LibraryContext::tracks(CollectionRef collection, bool shuffled,
                                                       ServerTracks fromServer) const
{
    return collectionTracks(*this, std::move(collection), shuffled, std::move(fromServer));
}

QCoro::Task<void> LibraryContext::enqueue(CollectionRef collection, QueuePlacement placement, std::vector<Track> tracks,
                                          CancelToken token) const
{
    return enqueueCollection(*this, std::move(collection), placement, std::move(tracks), std::move(token));
}

QCoro::Task<void> LibraryContext::setFavourite(ItemID item, bool on) const
{
    const std::shared_ptr<LibraryEdits> held = edits;
    if (held)
        co_await held->setFavourite(std::move(item), on);
}

QCoro::Task<void> LibraryContext::download(CollectionRef collection) const
{
    const std::shared_ptr<LibraryDownloads> held = downloads;
    if (held)
        co_await held->download(std::move(collection));
}

QCoro::Task<void> LibraryContext::removeDownload(CollectionRef collection) const
{
    const std::shared_ptr<LibraryDownloads> held = downloads;
    if (held)
        co_await held->removeDownload(std::move(collection));
}

// Another subject, no current track and a finished queue all read as idle; the playing flag then
// chooses between playing and paused.
CollectionPlayState LibraryContext::playState(const HistorySubject &subject) const
{
    const Player *current = player.data();
    if (!current || current->playingSubject() != subject)
        return CollectionPlayState::idle;
    if (!current->currentTrack() || current->hasFinished())
        return CollectionPlayState::idle;
    return current->isPlaying() ? CollectionPlayState::playing : CollectionPlayState::paused;
}

bool LibraryContext::isPreparing(const CollectionRef &collection) const
{
    if (!downloads)
        return false;
    // A running download with a total of 0 does not know its tracks yet and counts as preparing;
    // with a total of 12 it does not, nor does a state of another kind with a total of 0.
    const DownloadState state = downloads->downloadState(collection);
    return state.kind == DownloadState::Kind::downloading && state.total == 0;
}

std::optional<int64_t> LibraryContext::downloadedBytes(const std::vector<Track> &tracks) const
{
    if (tracks.empty() || !downloads)
        return std::nullopt;
    const int64_t bytes = downloads->collectionBytes(tracks);
    return bytes >= 1 ? std::optional<int64_t>(bytes) : std::nullopt;
}

} // namespace ostrel
