/*
 * Turns a collection reference into the tracks to play, choosing between downloaded copies and the
 * server. LibraryContext::tracks starts collectionTracks, which tries a track carried by the
 * reference, then a whole download, then the server, and falls back to whatever is downloaded when
 * the server cannot be reached. DownloadStoreLibrary answers the download questions by forwarding
 * them to the shared DownloadStore.
 */
#include "Ostrel/session/LibraryContext.h"

#include "OstrelStore/downloads/DownloadStore.h"

namespace ostrel {

DownloadStoreLibrary::DownloadStoreLibrary(std::shared_ptr<DownloadStore> store) : m_store(std::move(store)) {}

bool DownloadStoreLibrary::isDownloadedWhole(const CollectionRef &collection) const
{
    // Any state other than downloaded counts as not whole, which makes collectionTracks ask the
    // server first.
    return m_store->downloadState(collection).kind == DownloadState::Kind::downloaded;
}

std::optional<DownloadedTrack> DownloadStoreLibrary::downloadedTrack(const ItemID &track) const
{
    return m_store->downloadedTrack(track);
}

std::optional<std::vector<Track>> DownloadStoreLibrary::downloadedAlbumTracks(const ItemID &album) const
{
    return m_store->downloadedAlbumTracks(album);
}

std::optional<std::vector<PlaylistEntry>> DownloadStoreLibrary::downloadedPlaylistEntries(const ItemID &playlist) const
{
    return m_store->downloadedPlaylistEntries(playlist);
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

namespace {

// Takes the list by value so that the tracks can be moved out; the playlist's order and its
// repeated tracks are kept.
std::vector<Track> entryTracks(std::vector<PlaylistEntry> entries)
{
    std::vector<Track> tracks;
    tracks.reserve(entries.size());
    for (auto &entry : entries)
        tracks.push_back(std::move(entry.track));
    return tracks;
}

QCoro::Task<std::vector<Track>> serverTracks(std::shared_ptr<MusicServer> server, CollectionRef collection,
                                             bool shuffled)
{
    switch (collection.kind()) {
    case CollectionKind::album: {
        AlbumDetail detail = co_await server->albumDetail(collection.itemID());
        co_return std::move(detail.tracks);
    }
    case CollectionKind::playlist:
        co_return entryTracks(co_await server->playlistEntries(collection.itemID()));
    case CollectionKind::artist: {
        // Arguments as locals: GCC 12 frees temporaries of a co_await expression twice.
        LibraryScope scope = LibraryScope::artist(collection.itemID());
        // Only the artist query uses shuffled; albums and playlists come back in the order the
        // server gives.
        LibraryPlayOrder order = shuffled ? LibraryPlayOrder::shuffled() : LibraryPlayOrder::sorted(AlbumSort::year);
        co_return co_await server->scopeTracks(std::move(scope), std::move(order), LibraryContext::artistTrackLimit);
    }
    case CollectionKind::track:
        break;
    }
    // Needs a reference that carries its track; collectionTracks has answered those before it
    // calls this.
    co_return std::vector<Track>{*collection.trackValue()};
}

// Works on a copy of the context, so the caller's copy may go while the server answers.
QCoro::Task<std::vector<Track>> collectionTracks(LibraryContext context, CollectionRef collection, bool shuffled)
{
    if (const Track *track = collection.trackValue())
        co_return std::vector<Track>{*track};
    if (context.downloads && context.downloads->isDownloadedWhole(collection)) {
        std::vector<Track> kept = context.downloadedTracks(collection);
        // An empty list is not taken as an answer, so the server is still asked.
        if (!kept.empty())
            co_return kept;
    }
    std::optional<ServerError> failure;
    try {
        co_return co_await serverTracks(context.server, collection, shuffled);
    } catch (const ServerError &error) {
        // Only a ServerError is kept for the fallback below; an exception of another type leaves
        // the coroutine at once.
        failure = error;
    }
    // Only an unreachable server allows an incomplete download to stand in. Other errors, and an
    // empty fallback, give the caller the server's original error.
    if (*failure == ServerError::Kind::unreachable) {
        std::vector<Track> kept = context.downloadedTracks(collection);
        if (!kept.empty())
            co_return kept;
    }
    throw *failure;
}

} // namespace

QCoro::Task<std::vector<Track>> LibraryContext::tracks(CollectionRef collection, bool shuffled) const
{
    return collectionTracks(*this, std::move(collection), shuffled);
}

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
    case CollectionKind::artist: {
        std::vector<Track> tracks;
        const auto detail = downloads->downloadedArtistDetail(id);
        if (!detail)
            return tracks;
        for (const auto &album : detail->albums) {
            // Albums without downloaded tracks are skipped: if 2 of an artist's 5 albums have
            // them, the result holds those 2 in the order of the detail.
            const auto albumTracks = downloads->downloadedAlbumTracks(album.id);
            if (albumTracks)
                tracks.insert(tracks.end(), albumTracks->begin(), albumTracks->end());
        }
        return tracks;
    }
    case CollectionKind::track:
        break;
    }
    if (const auto download = downloads->downloadedTrack(id))
        return {download->track};
    return {};
}

} // namespace ostrel
