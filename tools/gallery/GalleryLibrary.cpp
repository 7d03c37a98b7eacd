#include "GalleryLibrary.h"

#include "OstrelCore/home/HomeCalendar.h"
#include "OstrelCore/library/MainGenre.h"
#include "OstrelCore/values/ServerError.h"

#include <algorithm>
#include <set>

namespace ostrel::gallery {

namespace {

ItemID galleryID(const std::string &raw)
{
    return ItemID::jellyfin(raw);
}

// The instant at UTC midnight of today's month and day in `year`.
Date galleryReleaseOnThisDay(Date today, int32_t year)
{
    const std::unique_ptr<icu::Calendar> utc = makeCalendar("UTC");
    UErrorCode status = U_ZERO_ERROR;
    utc->setTime(today.unixSeconds() * 1000.0, status);
    const int32_t month = utc->get(UCAL_MONTH, status);
    const int32_t day = utc->get(UCAL_DATE, status);
    utc->clear();
    utc->set(year, month, day);
    return Date::fromUnixSeconds(utc->getTime(status) / 1000.0);
}

// The title of the library's track `index` (0 to 47): a word of each list, none twice.
std::string trackTitle(int index)
{
    static const char *const first[] = {"Blue", "Quiet", "Late", "Golden", "Silver", "Northern", "Open", "Slow"};
    static const char *const second[] = {"Harbour", "Light", "River", "Morning", "Garden", "Signal"};
    return std::string(first[index % 8]) + " " + second[index / 8 % 6];
}

QCoro::Task<void> galleryUnreachable()
{
    throw ServerError::unreachable();
    co_return;
}

} // namespace

GalleryLibraryServer::GalleryLibraryServer(Date today)
{
    struct ArtistRow {
        const char *id;
        const char *name;
        const char *genre;
        int64_t year;
    };
    const ArtistRow artists[] = {
        {"artist-miles", "Miles Davis", "Jazz", 1959},
        {"artist-alice", "Alice Coltrane", "Jazz", 1971},
        {"artist-boards", "Boards of Canada", "Electronic", 1998},
        {"artist-nick", "Nick Drake", "Folk", 1972},
        {"artist-pj", "PJ Harvey", "Rock", 1995},
        {"artist-talk", "Talk Talk", "Rock", 1988},
    };
    const char *albumTitles[] = {"Kind of Blue",
                                 "Journey in Satchidananda",
                                 "Music Has the Right to Children",
                                 "Pink Moon",
                                 "To Bring You My Love",
                                 "Spirit of Eden",
                                 "Sketches of Spain",
                                 "Ptah, the El Daoud",
                                 "Geogaddi",
                                 "Bryter Layter",
                                 "Rid of Me",
                                 "Laughing Stock",
                                 "In a Silent Way"};
    for (const ArtistRow &artist : artists)
        m_artists.push_back(Artist{.id = galleryID(artist.id),
                                   .name = artist.name,
                                   .genre = artist.genre,
                                   .isFavourite = std::string_view(artist.id) == "artist-nick"});
    for (int index = 0; index < 13; ++index) {
        const ArtistRow &artist = artists[index % 6];
        Album album;
        album.id = galleryID("album-" + std::to_string(index + 1));
        album.title = albumTitles[index];
        album.artist = artist.name;
        album.artistID = galleryID(artist.id);
        album.year = artist.year + index / 6;
        album.setArtwork(Artwork{album.id, "cover"});
        album.releaseDate = index == 3 ? galleryReleaseOnThisDay(today, 1972)
                                       : Date::fromUnixSeconds(86400.0 * 365 * double(album.year.value() - 1970));
        album.isFavourite = index == 0 || index == 3;
        m_albumGenres[album.id] = artist.genre;
        m_albums.push_back(album);
    }
    // After the artists' own albums: two compilations by various artists and a soundtrack.
    struct ExtraAlbum {
        const char *title;
        const char *artist;
        const char *artistID; // none for various artists
        int64_t year;
        const char *genre;
    };
    const ExtraAlbum extras[] = {{"Jazz Standards", variousArtists, nullptr, 2001, "Jazz"},
                                 {"Summer Hits 1990", variousArtists, nullptr, 1990, "Rock"},
                                 {"Ascenseur pour l'échafaud", "Miles Davis", "artist-miles", 1958, "Soundtrack"}};
    for (const ExtraAlbum &extra : extras) {
        Album album;
        album.id = galleryID("album-" + std::to_string(m_albums.size() + 1));
        album.title = extra.title;
        album.artist = extra.artist;
        if (extra.artistID)
            album.artistID = galleryID(extra.artistID);
        album.year = extra.year;
        album.setArtwork(Artwork{album.id, "cover"});
        album.releaseDate = Date::fromUnixSeconds(86400.0 * 365 * double(extra.year - 1970));
        album.isFavourite = false;
        m_albumGenres[album.id] = extra.genre;
        m_albums.push_back(album);
    }
    // A track of the library: the `index`-th, on the album, by the artist, in the genre.
    const auto addTrack = [&](const Album &album, const ArtistRow &artist, std::string genre, double duration,
                              int indexNumber, bool isFavourite) {
        const int index = int(m_tracks.size());
        Track track;
        track.setID(galleryID("track-" + std::to_string(index + 1)));
        track.setTitle(trackTitle(index));
        track.setAlbumID(album.id);
        track.setAlbumTitle(album.title);
        track.setArtist(artist.name);
        track.setPrimaryArtist(artist.name);
        track.setArtistID(galleryID(artist.id));
        track.setArtwork(album.artwork());
        track.setPlayCount(60 - index);
        track.setYear(album.year);
        track.setGenres(std::vector<std::string>{std::move(genre)});
        track.setDuration(duration);
        track.setLastPlayed(Date{today.seconds - 3600.0 * (index + 1)});
        track.setIndexNumber(indexNumber);
        track.setIsFavourite(isFavourite);
        m_tracks.push_back(std::move(track));
    };
    // Two or three tracks on each of the artists' own albums, by the album's artist.
    for (int index = 0; index < 36; ++index) {
        const ArtistRow &artist = artists[index % 13 % 6];
        addTrack(m_albums[std::size_t(index % 13)], artist, artist.genre, 240, index / 13 + 1,
                 index == 0 || index == 1 || index == 4 || index == 8);
    }
    // Four tracks on each of the last three albums: the compilations' by the artists in turn.
    for (std::size_t albumIndex = 13; albumIndex < m_albums.size(); ++albumIndex) {
        const Album &album = m_albums[albumIndex];
        for (int number = 1; number <= 4; ++number) {
            const ArtistRow &artist =
                isCompilation(album) ? artists[(albumIndex + std::size_t(number)) % 6] : artists[0];
            addTrack(album, artist, m_albumGenres[album.id], 200 + 17 * number, number, false);
        }
    }
    m_playlists = {
        Playlist{galleryID("playlist-1"), "Late night", 24, 5400, Artwork{galleryID("playlist-1"), "p"}, std::nullopt},
        Playlist{galleryID("playlist-2"), "Road trip", 41, 9000, Artwork{galleryID("playlist-2"), "p"}, std::nullopt},
        Playlist{galleryID("playlist-3"), "Sunday morning", 17, 3900, Artwork{galleryID("playlist-3"), "p"},
                 std::nullopt},
    };
    for (const char *name : {"Jazz", "Rock", "Electronic", "Folk", "Soundtrack"}) {
        const auto albums = std::count_if(m_albums.begin(), m_albums.end(),
                                          [&](const Album &album) { return m_albumGenres[album.id] == name; });
        m_genres.push_back(Genre::make(galleryID(std::string("genre-") + name), name, int64_t(albums)));
    }
    m_folders = {"Electronic", "Folk", "Jazz", "Rock"};
}

std::string GalleryLibraryServer::genreOf(const Album &album) const
{
    const auto found = m_albumGenres.find(album.id);
    return found == m_albumGenres.end() ? std::string() : found->second;
}

LibraryCounts GalleryLibraryServer::counts() const
{
    LibraryCounts counts;
    counts.artists = int64_t(m_artists.size());
    counts.albums = int64_t(m_albums.size());
    counts.compilations = std::count_if(m_albums.begin(), m_albums.end(), isCompilation);
    counts.soundtracks = std::count_if(m_albums.begin(), m_albums.end(),
                                       [&](const Album &album) { return genreOf(album) == "Soundtrack"; });
    counts.playlists = int64_t(m_playlists.size());
    std::set<MainGenre> mainGenres;
    for (const Genre &genre : m_genres)
        for (const MainGenre main : classify(genre.name))
            mainGenres.insert(main);
    counts.genres = int64_t(mainGenres.size());
    counts.folders = int64_t(m_folders.size());
    const auto favourite = [](const auto &item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, Track>)
            return item.isFavourite().value_or(false);
        else
            return item.isFavourite.value_or(false);
    };
    counts.favourites = std::count_if(m_artists.begin(), m_artists.end(), favourite) +
                        std::count_if(m_albums.begin(), m_albums.end(), favourite) +
                        std::count_if(m_tracks.begin(), m_tracks.end(), favourite);
    return counts;
}

QCoro::Task<std::vector<Artist>> GalleryLibraryServer::albumArtists(CancelToken)
{
    co_return std::vector<Artist>(m_artists);
}
QCoro::Task<AlbumList> GalleryLibraryServer::albums(AlbumSort, std::optional<AlbumFilter> filter, CancelToken)
{
    std::vector<Album> albums;
    for (const Album &album : m_albums) {
        const bool kept = !filter                                             ? true
                          : filter->kind() == AlbumFilter::Kind::compilations ? isCompilation(album)
                          : filter->kind() == AlbumFilter::Kind::soundtracks  ? genreOf(album) == "Soundtrack"
                                                                              : true;
        if (kept)
            albums.push_back(album);
    }
    co_return std::make_shared<const std::vector<Album>>(std::move(albums));
}
QCoro::Task<std::vector<Artist>> GalleryLibraryServer::albumArtistsInGenre(std::vector<ItemID>, CancelToken)
{
    co_return {};
}
QCoro::Task<ArtistTracks> GalleryLibraryServer::artistTracks(ItemID, CancelToken)
{
    co_return {};
}
QCoro::Task<FolderContents> GalleryLibraryServer::folderContents(std::optional<ItemID>, CancelToken)
{
    co_return {};
}
QCoro::Task<LibraryCounts> GalleryLibraryServer::libraryCounts(CancelToken)
{
    co_return counts();
}
QCoro::Task<std::vector<Genre>> GalleryLibraryServer::genres(CancelToken)
{
    co_return std::vector<Genre>(m_genres);
}
QCoro::Task<Favourites> GalleryLibraryServer::favouriteItems(CancelToken)
{
    Favourites favourites;
    const auto favourite = [](const auto &item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, Track>)
            return item.isFavourite().value_or(false);
        else
            return item.isFavourite.value_or(false);
    };
    std::copy_if(m_artists.begin(), m_artists.end(), std::back_inserter(favourites.artists), favourite);
    std::copy_if(m_albums.begin(), m_albums.end(), std::back_inserter(favourites.albums), favourite);
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(favourites.tracks), favourite);
    co_return favourites;
}
QCoro::Task<bool> GalleryLibraryServer::hasFavourites(CancelToken)
{
    co_return true;
}
QCoro::Task<ArtistDetail> GalleryLibraryServer::artistDetail(ItemID, CancelToken)
{
    throw ServerError::notFound();
    co_return {};
}
QCoro::Task<AlbumDetail> GalleryLibraryServer::albumDetail(ItemID, CancelToken)
{
    throw ServerError::notFound();
    co_return {};
}
QCoro::Task<std::vector<Track>> GalleryLibraryServer::albumTracks(ItemID album, CancelToken)
{
    std::vector<Track> tracks;
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(tracks),
                 [&](const Track &track) { return track.albumID() == album; });
    co_return tracks;
}
QCoro::Task<std::vector<Playlist>> GalleryLibraryServer::playlists(CancelToken)
{
    co_return std::vector<Playlist>(m_playlists);
}
QCoro::Task<std::vector<PlaylistEntry>> GalleryLibraryServer::playlistEntries(ItemID, CancelToken)
{
    co_return {};
}
QCoro::Task<SearchResults> GalleryLibraryServer::search(std::string, int64_t, CancelToken)
{
    co_return {};
}
QCoro::Task<std::vector<Album>> GalleryLibraryServer::searchAlbums(std::string, int64_t, CancelToken)
{
    co_return {};
}
QCoro::Task<std::vector<Track>> GalleryLibraryServer::scopeTracks(LibraryScope, LibraryPlayOrder, int64_t limit,
                                                                  CancelToken)
{
    co_return std::vector<Track>(m_tracks.begin(),
                                 m_tracks.begin() + std::min<int64_t>(limit, int64_t(m_tracks.size())));
}
QCoro::Task<std::vector<Track>> GalleryLibraryServer::poolTracks(TrackPool pool, PoolOrder, int64_t limit, CancelToken)
{
    std::vector<Track> tracks;
    for (const Track &track : m_tracks) {
        if (const auto *artist = std::get_if<TrackPool::Artist>(&pool.value); artist && track.artistID() != artist->_0)
            continue;
        if (const auto *decade = std::get_if<TrackPool::DecadeCase>(&pool.value);
            decade && (!track.year() || *track.year() / 10 * 10 != decade->_0.start))
            continue;
        if (int64_t(tracks.size()) < limit)
            tracks.push_back(track);
    }
    co_return tracks;
}
QCoro::Task<std::vector<Album>> GalleryLibraryServer::recentlyAddedAlbums(int64_t limit, CancelToken)
{
    co_return std::vector<Album>(m_albums.begin(),
                                 m_albums.begin() + std::min<int64_t>(limit, int64_t(m_albums.size())));
}
QCoro::Task<std::vector<Album>> GalleryLibraryServer::albumReleaseDates(CancelToken)
{
    co_return std::vector<Album>(m_albums); // a copy: GCC 12 moves a member named by co_return
}
QCoro::Task<std::vector<Track>> GalleryLibraryServer::recentlyPlayedTracks(int64_t limit, CancelToken)
{
    co_return std::vector<Track>(m_tracks.begin(),
                                 m_tracks.begin() + std::min<int64_t>(limit, int64_t(m_tracks.size())));
}
QCoro::Task<std::map<ItemID, int64_t>> GalleryLibraryServer::childCounts(std::vector<ItemID> items, CancelToken)
{
    std::map<ItemID, int64_t> counts;
    for (const ItemID &item : items)
        counts.emplace(item, 10);
    co_return counts;
}
std::optional<QUrl> GalleryLibraryServer::artworkRequest(const ItemID &, const std::optional<std::string> &,
                                                         int64_t) const
{
    return std::nullopt;
}

QCoro::Task<Playlist> GalleryLibraryServer::createPlaylist(std::string, std::vector<Track>, CancelToken)
{
    throw ServerError::unreachable();
    co_return {};
}
QCoro::Task<void> GalleryLibraryServer::addToPlaylist(ItemID, std::vector<ItemID>, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<void> GalleryLibraryServer::removeFromPlaylist(ItemID, std::vector<std::string>, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<void> GalleryLibraryServer::movePlaylistEntry(ItemID, std::string, int64_t, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<void> GalleryLibraryServer::renamePlaylist(ItemID, std::string, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<void> GalleryLibraryServer::deleteItem(ItemID, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<void> GalleryLibraryServer::setFavourite(ItemID, bool, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<PlaybackPlan> GalleryLibraryServer::playbackPlan(Track, Quality, CancelToken)
{
    throw ServerError::unreachable();
    co_return {};
}
QCoro::Task<DownloadRequest> GalleryLibraryServer::downloadRequest(Track, Quality, PlaybackDevice, CancelToken)
{
    throw ServerError::unreachable();
    co_return {};
}
QCoro::Task<void> GalleryLibraryServer::reportPlaybackStart(PlaybackPlan, double, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<void> GalleryLibraryServer::reportPlaybackProgress(PlaybackPlan, double, bool, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<void> GalleryLibraryServer::reportPlaybackStopped(PlaybackPlan, double, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<std::optional<Date>> GalleryLibraryServer::lastPlayedDate(ItemID, CancelToken)
{
    co_return std::nullopt;
}
QCoro::Task<void> GalleryLibraryServer::markPlayed(ItemID, Date, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<std::vector<Track>> GalleryLibraryServer::instantMix(MixSeed, int64_t limit, CancelToken)
{
    // The most played tracks, every artist but the first.
    std::vector<Track> tracks(m_tracks.begin() + 1, m_tracks.end());
    tracks.resize(std::min<std::size_t>(tracks.size(), std::size_t(std::max<int64_t>(limit, 0))));
    co_return tracks;
}
QCoro::Task<std::optional<Lyrics>> GalleryLibraryServer::lyrics(ItemID, CancelToken)
{
    co_return std::nullopt;
}
QCoro::Task<std::optional<std::string>> GalleryLibraryServer::serverName(CancelToken)
{
    co_return "Living Room";
}
QCoro::Task<std::optional<std::string>> GalleryLibraryServer::serverID(CancelToken)
{
    co_return "gallery";
}
QCoro::Task<std::optional<SharedPlayerKey>> GalleryLibraryServer::remotePlayerKey(CancelToken)
{
    co_return std::nullopt;
}
QCoro::Task<SharedPlayerKey> GalleryLibraryServer::storeRemotePlayerKey(CancelToken)
{
    throw ServerError::unreachable();
    co_return SharedPlayerKey::random();
}

} // namespace ostrel::gallery
