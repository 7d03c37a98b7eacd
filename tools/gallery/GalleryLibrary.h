#pragma once
// The gallery's one sample library, and a stand-in server over it that answers at once and never
// reaches a network, so screens drawn over it (the home page's rows, the session's tabs) show music.
// Every picture that shows music reads it from here, so the pictures agree: the shell's, the library
// pages' (over a Jellyfin client reading the same library), Now Playing's, the downloads', the table's
// and the controls'. Its artists and albums are invented. It holds six artists (one a favourite) in
// five genres and fourteen albums with covers, each with its own tracks and their times: the newest on
// two discs, one released on `today`'s month and day in an earlier year, two compilations by various
// artists (their tracks by the library's artists), one soundtrack, two favourites; four tracks a
// favourite, two with lyrics (one timed, one plain), three playlists of the library's tracks, four
// folders, the most played and recently played tracks and instant mixes. Every count (an artist's
// albums, an album's or a playlist's tracks and time, the library's counts) is counted from these
// lists. Every other read answers empty, and every write, play or report fails as unreachable. Artwork
// has no address (covers come from the gallery's own artwork loader).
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
    // Album by album (newest first), each in disc and track order.
    const std::vector<Track> &trackList() const { return m_tracks; }
    const std::vector<Playlist> &playlistList() const { return m_playlists; }
    const std::vector<Genre> &genreList() const { return m_genres; }
    const std::vector<std::string> &folderList() const { return m_folders; }
    // An album's genre (one of the genre list's names).
    std::string genreOf(const Album &album) const;
    // The tracks of an album, of a playlist (in its order), by an artist (its name); the lyrics of a
    // track (none for most).
    std::vector<Track> albumTracksOf(const ItemID &album) const;
    std::vector<Track> playlistTracksOf(const ItemID &playlist) const;
    std::vector<Track> artistTracksOf(const std::string &artist) const;
    std::optional<Lyrics> lyricsOf(const ItemID &track) const;
    // The albums an artist made (is the album artist of).
    int64_t albumCountOf(const std::string &artist) const;
    // The album, artist or track of that title or name; throws std::out_of_range when there is none.
    const Album &albumTitled(const std::string &title) const;
    const Artist &artistNamed(const std::string &name) const;
    const Track &trackTitled(const std::string &title) const;
    // An album by various artists.
    static bool isCompilation(const Album &album) { return album.artist == variousArtists; }
    LibraryCounts counts() const;

    static constexpr const char *variousArtists = "Various Artists";

private:
    std::vector<Album> m_albums;       // newest first
    std::vector<Track> m_tracks;       // album by album
    std::vector<Playlist> m_playlists; // by name
    std::vector<Genre> m_genres;
    std::vector<Artist> m_artists;
    std::vector<std::string> m_folders;
    std::map<ItemID, std::string> m_albumGenres;
    std::map<ItemID, std::vector<ItemID>> m_playlistTracks;
    std::map<ItemID, Lyrics> m_lyrics;
};

} // namespace ostrel::gallery
