#pragma once
// The gallery's one sample library, and a stand-in server over it that answers at once and never
// reaches a network, so screens drawn over it (the home page's rows, the session's tabs) show music.
// The shell's pictures and the library pages' (over a Jellyfin client reading the same library) show
// the same sections, counts and items. It holds six artists (one a favourite) in five genres, sixteen
// albums with covers (one released on `today`'s month and day in an earlier year, two compilations by
// various artists, one soundtrack, two favourites), four tracks a favourite, three playlists, four
// folders, the most played and recently played tracks and instant mixes; the library's counts agree
// with these lists. Every other read answers empty, and every write, play or report fails as
// unreachable. Artwork has no address (covers come from the gallery's own artwork loader).
#include "OstrelServer/MusicServer.h"

#include <map>

namespace ostrel::gallery {

class GalleryLibraryServer final : public MusicServer {
public:
    // today: the date the library's "On this day" album is released on (in an earlier year).
    explicit GalleryLibraryServer(Date today);

    QCoro::Task<std::vector<Artist>> albumArtists(CancelToken token) override;
    QCoro::Task<AlbumList> albums(AlbumSort sort, std::optional<AlbumFilter> filter, CancelToken token) override;
    QCoro::Task<std::vector<Artist>> albumArtistsInGenre(std::vector<ItemID> genres, CancelToken token) override;
    QCoro::Task<ArtistTracks> artistTracks(ItemID artist, CancelToken token) override;
    QCoro::Task<FolderContents> folderContents(std::optional<ItemID> folder, CancelToken token) override;
    QCoro::Task<LibraryCounts> libraryCounts(CancelToken token) override;
    QCoro::Task<std::vector<Genre>> genres(CancelToken token) override;
    QCoro::Task<Favourites> favouriteItems(CancelToken token) override;
    QCoro::Task<bool> hasFavourites(CancelToken token) override;
    QCoro::Task<ArtistDetail> artistDetail(ItemID artist, CancelToken token) override;
    QCoro::Task<AlbumDetail> albumDetail(ItemID album, CancelToken token) override;
    QCoro::Task<std::vector<Track>> albumTracks(ItemID album, CancelToken token) override;
    QCoro::Task<std::vector<Playlist>> playlists(CancelToken token) override;
    QCoro::Task<std::vector<PlaylistEntry>> playlistEntries(ItemID playlist, CancelToken token) override;
    QCoro::Task<SearchResults> search(std::string query, int64_t limit, CancelToken token) override;
    QCoro::Task<std::vector<Album>> searchAlbums(std::string query, int64_t limit, CancelToken token) override;
    QCoro::Task<std::vector<Track>> scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                CancelToken token) override;
    QCoro::Task<std::vector<Track>> poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                               CancelToken token) override;
    QCoro::Task<std::vector<Album>> recentlyAddedAlbums(int64_t limit, CancelToken token) override;
    QCoro::Task<std::vector<Album>> albumReleaseDates(CancelToken token) override;
    QCoro::Task<std::vector<Track>> recentlyPlayedTracks(int64_t limit, CancelToken token) override;
    QCoro::Task<std::map<ItemID, int64_t>> childCounts(std::vector<ItemID> items, CancelToken token) override;
    std::optional<QUrl> artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                       int64_t maxWidth) const override;

    QCoro::Task<Playlist> createPlaylist(std::string name, std::vector<Track> tracks, CancelToken token) override;
    QCoro::Task<void> addToPlaylist(ItemID playlist, std::vector<ItemID> items, CancelToken token) override;
    QCoro::Task<void> removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                         CancelToken token) override;
    QCoro::Task<void> movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                        CancelToken token) override;
    QCoro::Task<void> renamePlaylist(ItemID playlist, std::string name, CancelToken token) override;
    QCoro::Task<void> deleteItem(ItemID item, CancelToken token) override;
    QCoro::Task<void> setFavourite(ItemID item, bool favourite, CancelToken token) override;

    QCoro::Task<PlaybackPlan> playbackPlan(Track track, Quality quality, CancelToken token) override;
    QCoro::Task<DownloadRequest> downloadRequest(Track track, Quality quality, PlaybackDevice device,
                                                 CancelToken token) override;

    QCoro::Task<void> reportPlaybackStart(PlaybackPlan plan, double positionSeconds, CancelToken token) override;
    QCoro::Task<void> reportPlaybackProgress(PlaybackPlan plan, double positionSeconds, bool paused,
                                             CancelToken token) override;
    QCoro::Task<void> reportPlaybackStopped(PlaybackPlan plan, double positionSeconds, CancelToken token) override;
    QCoro::Task<std::optional<Date>> lastPlayedDate(ItemID item, CancelToken token) override;
    QCoro::Task<void> markPlayed(ItemID item, Date date, CancelToken token) override;

    QCoro::Task<std::vector<Track>> instantMix(MixSeed seed, int64_t limit, CancelToken token) override;
    QCoro::Task<std::optional<Lyrics>> lyrics(ItemID track, CancelToken token) override;

    QCoro::Task<std::optional<std::string>> serverName(CancelToken token) override;
    QCoro::Task<std::optional<std::string>> serverID(CancelToken token) override;
    QCoro::Task<std::optional<SharedPlayerKey>> remotePlayerKey(CancelToken token) override;
    QCoro::Task<SharedPlayerKey> storeRemotePlayerKey(CancelToken token) override;

    // The library's lists, as the server answers them.
    const std::vector<Artist> &artistList() const { return m_artists; }
    const std::vector<Album> &albumList() const { return m_albums; }
    const std::vector<Track> &trackList() const { return m_tracks; }
    const std::vector<Playlist> &playlistList() const { return m_playlists; }
    const std::vector<Genre> &genreList() const { return m_genres; }
    const std::vector<std::string> &folderList() const { return m_folders; }
    // An album's genre (one of the genre list's names).
    std::string genreOf(const Album &album) const;
    // An album by various artists.
    static bool isCompilation(const Album &album) { return album.artist == variousArtists; }
    LibraryCounts counts() const;

    static constexpr const char *variousArtists = "Various Artists";

private:
    std::vector<Album> m_albums;       // newest first
    std::vector<Track> m_tracks;       // most played first
    std::vector<Playlist> m_playlists; // by name
    std::vector<Genre> m_genres;
    std::vector<Artist> m_artists;
    std::vector<std::string> m_folders;
    std::map<ItemID, std::string> m_albumGenres;
};

} // namespace ostrel::gallery
