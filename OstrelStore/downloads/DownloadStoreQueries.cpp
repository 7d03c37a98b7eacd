// The download store's read-only side: what is downloaded, queued or waiting, and the offline library
// built from the stored collections. Every query answers from memory.
#include "OstrelStore/downloads/DownloadStore.h"

#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"

#include <QDir>

namespace ostrel {

std::optional<DownloadedTrack> DownloadStore::downloadedTrack(const ItemID &track) const
{
    for (const auto &download : m_downloads)
        if (download.track.id() == track)
            return download;
    return std::nullopt;
}

// A refused name still gives a local file URL, to ".invalid" in the downloads folder, so the
// caller learns of the problem only when it uses the URL.
QUrl DownloadStore::fileURL(const DownloadedTrack &download) const
{
    // A stored name that is not one safe component points nowhere rather than outside the folder.
    if (const std::optional<QString> path = m_index.fileLocation(download.fileName))
        return QUrl::fromLocalFile(*path);
    return QUrl::fromLocalFile(QDir(m_index.filesDirectory()).filePath(".invalid"));
}

int64_t DownloadStore::totalBytes() const
{
    int64_t total = 0;
    for (const auto &download : m_downloads)
        total += download.bytes;
    return total;
}

// Counts wanted tracks that are neither held nor being fetched. With 5 wanted, 2 of them held and
// 1 in progress, the answer is 2.
int64_t DownloadStore::queuedCount() const
{
    int64_t count = 0;
    for (const auto &id : m_wanted)
        if (!m_held.contains(id) && !m_inProgress.contains(id))
            ++count;
    return count;
}

// A wait is reported only while some download is in progress. Tracks that are merely queued give
// none, even when the network is offline.
std::optional<DownloadWait> DownloadStore::waitReason() const
{
    if (m_inProgress.empty())
        return std::nullopt;
    return downloadWaitReason(m_network.isOnline(), m_network.kind(), m_allowsCellular);
}

bool DownloadStore::isDownloading(const DownloadCollection &collection) const
{
    return std::any_of(collection.tracks.begin(), collection.tracks.end(),
                       [&](const Track &track) { return m_inProgress.contains(track.id()); });
}

// The stored collection is looked up before m_starting, so an id found in both reports its real
// counts and not the 0 of 0 placeholder.
DownloadState DownloadStore::downloadState(const CollectionRef &ref) const
{
    if (const DownloadCollection *collection = storedCollection(ref.id())) {
        const HeldCount count = countHeld(collection->tracks, m_held);
        // The counts also match at 0 of 0, so a stored collection without tracks reads as
        // downloaded.
        if (count.held == count.total)
            return DownloadState{DownloadState::Kind::downloaded};
        // With 3 of 10 held this reports 3 and 10. The full disk is passed on only when none of
        // this collection's own tracks is in progress; while one still is, the collection shows as
        // plainly downloading.
        return DownloadState::downloading(count.held, count.total, m_diskFull && !isDownloading(*collection),
                                          m_freeBytesAtStop);
    }
    // No collection is stored under this id yet, so there are no tracks to count and both numbers
    // are 0.
    if (m_starting.contains(ref.id()))
        return DownloadState::downloading(0, 0);
    return DownloadState{DownloadState::Kind::notDownloaded};
}

std::optional<QString> DownloadStore::fullDiskFolder() const
{
    if (!m_diskFull)
        return std::nullopt;
    return m_index.filesDirectory();
}

HeldCount DownloadStore::progress(const DownloadCollection &collection) const
{
    return countHeld(collection.tracks, m_held);
}

// Collecting the ids in a set first makes a track listed twice in a playlist count once. A track
// shared by two collections counts in full for each, so these sums can add up to more than
// totalBytes().
int64_t DownloadStore::collectionBytes(const DownloadCollection &collection) const
{
    std::unordered_set<ItemID> ids;
    for (const auto &track : collection.tracks)
        ids.insert(track.id());
    int64_t total = 0;
    for (const auto &download : m_downloads)
        if (ids.contains(download.track.id()))
            total += download.bytes;
    return total;
}

// Works in two passes: first the album ids of held tracks across the stored collections, playlists
// included, then the album values that match. Values come only from album and artist collections,
// so an album known just through a playlist's track is not listed. The order is that of the stored
// collections.
std::vector<Album> DownloadStore::downloadedAlbums() const
{
    std::unordered_set<ItemID> heldAlbums;
    for (const auto &collection : m_collections)
        for (const auto &track : collection.tracks)
            if (m_held.contains(track.id()) && track.albumID())
                heldAlbums.insert(*track.albumID());
    std::vector<Album> result;
    std::unordered_set<ItemID> taken;
    // The first value met for an id wins, so an album stored both by itself and under its artist
    // appears once.
    const auto consider = [&](const Album &album) {
        if (heldAlbums.contains(album.id) && taken.insert(album.id).second)
            result.push_back(album);
    };
    for (const auto &collection : m_collections) {
        if (const Album *album = collection.ref.albumValue())
            consider(*album);
        else if (collection.ref.artistValue())
            for (const auto &album : collection.albums)
                consider(album);
    }
    return result;
}

// Stored artists come first and are listed whether or not a track of theirs is held. Artists known
// only through downloadedAlbums() follow, built from the album's id and name alone.
std::vector<Artist> DownloadStore::downloadedArtists() const
{
    std::vector<Artist> result;
    std::unordered_set<ItemID> taken;
    for (const auto &collection : m_collections)
        if (const Artist *artist = collection.ref.artistValue())
            if (taken.insert(artist->id).second)
                result.push_back(*artist);
    for (const auto &album : downloadedAlbums()) {
        // The insert has to stay last in this condition: an album without an artist name then does
        // not claim the id, and a later album that has the name can still add the artist.
        if (!album.artistID || !album.artist || !taken.insert(*album.artistID).second)
            continue;
        Artist artist;
        artist.id = *album.artistID;
        artist.name = *album.artist;
        result.push_back(std::move(artist));
    }
    return result;
}

std::vector<Playlist> DownloadStore::downloadedPlaylists() const
{
    std::vector<Playlist> result;
    for (const auto &collection : m_collections) {
        const Playlist *playlist = collection.ref.playlistValue();
        // One held track is enough for a playlist to be listed.
        if (playlist && countHeld(collection.tracks, m_held).held > 0)
            result.push_back(*playlist);
    }
    return result;
}

// None means that no stored album or artist collection knows the album; an empty list means it is
// known but has no tracks. The album's own collection is preferred to an artist's, and held state
// plays no part here.
std::optional<std::vector<Track>> DownloadStore::albumTracks(const ItemID &album) const
{
    for (const auto &collection : m_collections)
        if (const Album *value = collection.ref.albumValue(); value && value->id == album)
            return collection.tracks;
    for (const auto &collection : m_collections) {
        if (!collection.ref.artistValue())
            continue;
        // The artist's album list decides whether the album is known, not its tracks, so a listed
        // album without matching tracks gives an empty list and not none.
        const bool listed = std::any_of(collection.albums.begin(), collection.albums.end(),
                                        [&](const Album &value) { return value.id == album; });
        if (!listed)
            continue;
        std::vector<Track> tracks;
        for (const auto &track : collection.tracks)
            if (track.albumID() == album)
                tracks.push_back(track);
        return tracks;
    }
    return std::nullopt;
}

// Keeps the difference made by albumTracks(): none for an unknown album, an empty list for a known
// one with nothing held.
std::optional<std::vector<Track>> DownloadStore::downloadedAlbumTracks(const ItemID &album) const
{
    std::optional<std::vector<Track>> tracks = albumTracks(album);
    if (tracks)
        std::erase_if(*tracks, [&](const Track &track) { return !m_held.contains(track.id()); });
    return tracks;
}

std::optional<AlbumDetail> DownloadStore::downloadedAlbumDetail(const ItemID &album) const
{
    std::optional<std::vector<Track>> tracks = downloadedAlbumTracks(album);
    if (!tracks || tracks->empty())
        return std::nullopt;
    for (const auto &value : downloadedAlbums())
        if (value.id == album)
            return AlbumDetail{value, std::move(*tracks)};
    // Reached when held tracks exist but downloadedAlbums() lacks the album, as when the tracks of
    // a stored album carry no album id. The title then comes from the first held track, or stays
    // empty.
    Album value;
    value.id = album;
    value.title = tracks->front().albumTitle().value_or("");
    return AlbumDetail{std::move(value), std::move(*tracks)};
}

// Unlike downloadedAlbumDetail(), this keeps tracks that are not held and answers for an album
// with an empty track list.
std::optional<AlbumDetail> DownloadStore::savedAlbumDetail(const ItemID &album) const
{
    std::optional<std::vector<Track>> tracks = albumTracks(album);
    if (!tracks)
        return std::nullopt;
    for (const auto &collection : m_collections)
        if (const Album *value = collection.ref.albumValue(); value && value->id == album)
            return AlbumDetail{*value, std::move(*tracks)};
    for (const auto &collection : m_collections)
        for (const auto &value : collection.albums)
            if (value.id == album)
                return AlbumDetail{value, std::move(*tracks)};
    Album value;
    value.id = album;
    value.title = tracks->empty() ? std::string() : tracks->front().albumTitle().value_or("");
    return AlbumDetail{std::move(value), std::move(*tracks)};
}

// A stored artist is answered from its own collection, even if no album is left after filtering.
// Otherwise the detail is assembled from downloaded albums that carry this artist id.
std::optional<ArtistDetail> DownloadStore::downloadedArtistDetail(const ItemID &artist) const
{
    for (const auto &collection : m_collections) {
        const Artist *value = collection.ref.artistValue();
        if (!value || value->id != artist)
            continue;
        std::vector<Album> albums;
        for (const auto &album : collection.albums) {
            const auto tracks = downloadedAlbumTracks(album.id);
            if (tracks && !tracks->empty())
                albums.push_back(album);
        }
        return ArtistDetail{*value, std::move(albums), {}};
    }
    std::vector<Album> albums;
    std::optional<std::string> name;
    for (const auto &album : downloadedAlbums()) {
        if (album.artistID != artist)
            continue;
        albums.push_back(album);
        if (!name && album.artist)
            name = album.artist;
    }
    // Without a name on at least one matching album there is no artist to show, even if albums
    // were found.
    if (!name)
        return std::nullopt;
    Artist value;
    value.id = artist;
    value.name = *name;
    return ArtistDetail{std::move(value), std::move(albums), {}};
}

std::optional<ArtistDetail> DownloadStore::savedArtistDetail(const ItemID &artist) const
{
    for (const auto &collection : m_collections)
        if (const Artist *value = collection.ref.artistValue(); value && value->id == artist)
            return ArtistDetail{*value, collection.albums, {}};
    return std::nullopt;
}

std::optional<std::vector<PlaylistEntry>> DownloadStore::savedPlaylistEntries(const ItemID &playlist) const
{
    for (const auto &collection : m_collections) {
        const Playlist *value = collection.ref.playlistValue();
        if (!value || value->id != playlist)
            continue;
        std::vector<PlaylistEntry> entries;
        // Entry ids come from the position, so a track that appears twice in the playlist still
        // gets two different ids.
        for (std::size_t i = 0; i < collection.tracks.size(); ++i)
            entries.push_back(PlaylistEntry{"offline-" + std::to_string(i), collection.tracks[i]});
        return entries;
    }
    return std::nullopt;
}

// Filtering happens after numbering, so an entry has the same id here as in
// savedPlaylistEntries(): if the second of three tracks is not held, "offline-0" and "offline-2"
// remain.
std::optional<std::vector<PlaylistEntry>> DownloadStore::downloadedPlaylistEntries(const ItemID &playlist) const
{
    std::optional<std::vector<PlaylistEntry>> entries = savedPlaylistEntries(playlist);
    if (entries)
        std::erase_if(*entries, [&](const PlaylistEntry &entry) { return !m_held.contains(entry.track.id()); });
    return entries;
}

} // namespace ostrel
