/*
 * Builds a fixed, invented music library in memory and answers the server calls from it. The
 * constructor turns the row tables into artists, albums, tracks, playlists, lyrics and genres; ids
 * derive from names or positions, and only dates depend on the day passed in. Read calls copy or
 * filter those members, several giving a set or empty answer, while calls that would change
 * something fail as though the server were out of reach. Tables refer to each other by exact name,
 * so a misspelt title in a playlist stops construction with std::out_of_range.
 */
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
    // ICU counts in milliseconds and Date in seconds, hence the factor here and the division on
    // return.
    utc->setTime(today.unixSeconds() * 1000.0, status);
    const int32_t month = utc->get(UCAL_MONTH, status);
    const int32_t day = utc->get(UCAL_DATE, status);
    // Drops the time of day with the other fields, so the set() below leaves midnight. The month
    // passes from get() to set() unchanged, since ICU counts months from 0 in both.
    utc->clear();
    // The constructor passes 2016, a leap year, so 29 February keeps its day too.
    utc->set(year, month, day);
    return Date::fromUnixSeconds(utc->getTime(status) / 1000.0);
}

// The tracks, most played first.
std::vector<Track> mostPlayed(std::vector<Track> tracks)
{
    // Stable, so equal counts keep library order: the tracks at index 0 and 58 both have 3 plays,
    // and the earlier one stays ahead. A missing count sorts as 0.
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track &a, const Track &b) {
        return a.playCount().value_or(0) > b.playCount().value_or(0);
    });
    return tracks;
}

// Cuts the list to at most `limit` tracks and never lengthens it: of 76 tracks, a limit of 5
// leaves 5, 100 leaves 76, and a negative limit is raised to 0 and leaves none.
std::vector<Track> firstOf(std::vector<Track> tracks, int64_t limit)
{
    tracks.resize(std::min<std::size_t>(tracks.size(), std::size_t(std::max<int64_t>(limit, 0))));
    return tracks;
}

// The shared answer of the void calls that can't be done here. The co_return after the throw is
// never reached, but it makes this a coroutine, so the error is kept in the task and thrown to
// whoever awaits it, not out of the call itself.
QCoro::Task<void> galleryUnreachable()
{
    throw ServerError::unreachable();
    co_return;
}

} // namespace

namespace {

struct ArtistRow {
    const char *name;
    const char *genre;
};

// A track of an album: its title, time, disc (albums on one disc give 1) and, on a compilation, its
// artist.
struct TrackRow {
    const char *title;
    int seconds;
    int disc = 1;
    // Null means the track is by the album's own artist.
    const char *artist = nullptr;
};

// One album with its tracks in playing order. The position of the row matters too: it gives the
// album its id, and the rows before it decide its tracks' ids, play counts and last plays.
struct AlbumRow {
    const char *title;
    const char *artist; // variousArtists for a compilation
    int64_t year;
    const char *genre;
    bool isFavourite;
    std::vector<TrackRow> tracks;
};

// Albums and compilation tracks name their artists by these exact spellings. Ids are made from the
// spelling, so a name that differs would give an album an artist id that no Artist here has.
const ArtistRow artistRows[] = {
    {"The Tidewater Band", "Rock"},  {"Marit Lund", "Folk"},         {"The Quiet Fleet", "Electronic"},
    {"Ines Okafor Quartet", "Jazz"}, {"Kaspar Wendt", "Electronic"}, {"Selma Aru", "Jazz"},
};
const char *const favouriteArtist = "Marit Lund";

// Newest first. The fourth is the "On this day" album.
const std::vector<AlbumRow> &albumRows()
{
    static const std::vector<AlbumRow> rows = {
        {"Low Tide",
         "The Tidewater Band",
         2023,
         "Rock",
         true,
         {{"Harbour Lights", 241},
          {"Salt and Cedar", 198},
          {"Breakwater", 232},
          {"The Ferryman's Daughter", 277},
          {"Undertow", 176},
          {"Lanterns", 312},
          {"The Longest Night of the Year, Live at the Harbour Hall, Second Set", 432, 2},
          {"Low Water", 187, 2},
          {"Gulls Over the Pier", 264, 2},
          {"Harbour Lights (Reprise)", 131, 2},
          {"Home Before Dark", 363, 2}}},
        {"Paper Lanterns",
         "Marit Lund",
         2022,
         "Folk",
         false,
         {{"Northern Road", 223},
          {"Birch and Ember", 249},
          {"A Coat of Rain", 206},
          {"Winter Kitchen", 178},
          {"Paper Lanterns", 301},
          {"The Far Shore", 256},
          {"Fieldnotes", 214}}},
        {"Glass Harbour",
         "The Quiet Fleet",
         2021,
         "Electronic",
         false,
         {{"Glass Harbour", 265},
          {"Signal Fires", 338},
          {"Drift Index", 362},
          {"Low Orbit", 229},
          {"Tessellate", 297},
          {"Sodium Lights", 441}}},
        {"Blue Hour Sessions",
         "Ines Okafor Quartet",
         2016,
         "Jazz",
         true,
         {{"Blue Hour", 404}, {"Okafor's Walk", 313}, {"Slow Ferry", 478}, {"Minor Weather", 280}, {"Nightjar", 485}}},
        {"The Lighthouse Keeper (Original Score)",
         "Kaspar Wendt",
         2020,
         "Soundtrack",
         false,
         {{"Opening Titles", 108},
          {"The Lamp Room", 155},
          {"Storm Warning", 192},
          {"Letters Ashore", 127},
          {"Fog Horn", 96},
          {"End Titles", 262}}},
        {"Harbour Nights: A Collection",
         GalleryLibraryServer::variousArtists,
         2019,
         "Jazz",
         false,
         {{"Late Tram", 291, 1, "Selma Aru"},
          {"Blue Hour (Live)", 446, 1, "Ines Okafor Quartet"},
          {"Quay Walk", 217, 1, "The Tidewater Band"},
          {"Night Ferry", 238, 1, "Marit Lund"},
          {"Pale Neon", 319, 1, "The Quiet Fleet"}}},
        {"Ember Season",
         "Marit Lund",
         2018,
         "Folk",
         false,
         {{"Ember Season", 201},
          {"Kettle Song", 164},
          {"Old Roads", 242},
          {"Snowmelt", 235},
          {"Lullaby for a Lighthouse", 193}}},
        {"Copper Sky",
         "Selma Aru",
         2017,
         "Jazz",
         false,
         {{"Copper Sky", 327}, {"Tram Lines", 258}, {"Quiet Arithmetic", 371}, {"Coastal", 289}, {"Small Hours", 423}}},
        {"Saltwater Radio",
         "The Tidewater Band",
         2015,
         "Rock",
         false,
         {{"Saltwater Radio", 209},
          {"Pier Lights", 227},
          {"Rust and Salt", 252},
          {"Gull Season", 169},
          {"Anchor Song", 295},
          {"Out Past the Buoys", 336}}},
        {"Fieldwork",
         "The Quiet Fleet",
         2014,
         "Electronic",
         false,
         {{"Fieldwork", 273}, {"Shortwave", 352}, {"Grain", 221}, {"Morning Static", 387}}},
        {"Street of Lamps",
         "Ines Okafor Quartet",
         2013,
         "Jazz",
         false,
         {{"Street of Lamps", 362}, {"Waltz for Adaeze", 344}, {"Ninth Floor", 267}, {"Afterglow", 511}}},
        {"Summer Radio 1994",
         GalleryLibraryServer::variousArtists,
         1994,
         "Rock",
         false,
         {{"Sunburn", 194, 1, "The Tidewater Band"},
          {"Heatwave Postcard", 182, 1, "Marit Lund"},
          {"Coastline", 248, 1, "The Quiet Fleet"},
          {"Saturday Tram", 235, 1, "Selma Aru"}}},
        {"Quiet Machines",
         "Kaspar Wendt",
         2012,
         "Electronic",
         false,
         {{"Quiet Machines", 316}, {"Relay", 284}, {"Cold Start", 213}, {"Hum", 408}}},
        {"First Light",
         "Selma Aru",
         2010,
         "Jazz",
         false,
         {{"First Light", 276}, {"Early Tram", 231}, {"Harbour Morning", 309}, {"Tidy Rooms", 242}}},
    };
    return rows;
}

// Counted from 0, so 3 is "Blue Hour Sessions". It must be moved along when a row is added or
// removed ahead of that album.
constexpr std::size_t onThisDayAlbum = 3;
// Compared with whole track titles, so "Harbour Lights (Reprise)" and "Blue Hour (Live)" are not
// favourites.
const char *const favouriteTracks[] = {"Harbour Lights", "Northern Road", "Glass Harbour", "Blue Hour"};

// Names its tracks by title, in playing order; the constructor looks each up with trackTitled(),
// which throws for a title that no album row has.
struct PlaylistRow {
    const char *name;
    std::vector<const char *> tracks;
};
// By name.
const std::vector<PlaylistRow> &playlistRows()
{
    static const std::vector<PlaylistRow> rows = {
        {"Late night",
         {"Blue Hour", "Slow Ferry", "Sodium Lights", "Late Tram", "Small Hours", "Afterglow", "Nightjar", "Lanterns",
          "Home Before Dark", "Drift Index", "Quiet Arithmetic", "Hum"}},
        {"Road trip",
         {"Harbour Lights", "Northern Road", "Saltwater Radio", "Pier Lights", "Sunburn", "Breakwater", "Old Roads",
          "Glass Harbour", "Signal Fires", "Rust and Salt", "Anchor Song", "Coastline", "Out Past the Buoys",
          "The Far Shore", "Heatwave Postcard", "Quay Walk"}},
        {"Sunday morning",
         {"First Light", "Early Tram", "Harbour Morning", "Kettle Song", "Birch and Ember", "A Coat of Rain",
          "Winter Kitchen", "Morning Static", "Paper Lanterns"}},
    };
    return rows;
}

// Timed lyrics of the newest album's first track, plain ones of another.
Lyrics timedLyrics()
{
    Lyrics lyrics;
    // The list's type is written out because nested braces alone give the loop nothing to deduce
    // it from. The starts rise from line to line.
    for (const auto &[text, start] :
         std::initializer_list<std::pair<const char *, double>>{{"The lamps are lit along the quay", 4},
                                                                {"The boats come slowly in", 9},
                                                                {"And every light is someone's way", 13},
                                                                {"Back home across the wind", 18},
                                                                {"", 23},
                                                                {"Harbour lights, harbour lights", 26},
                                                                {"Burning low and burning true", 31},
                                                                {"Harbour lights, harbour lights", 36},
                                                                {"I'm coming home to you", 41}})
        lyrics.lines.push_back(Lyrics::Line{text, start});
    return lyrics;
}

// The same kind of lines as timedLyrics() makes, but with no start, which is what sets plain
// lyrics apart.
Lyrics plainLyrics()
{
    Lyrics lyrics;
    for (const char *text : {"Out along the northern road", "The birches lean to see us go", "",
                             "A coat of frost on every gate", "And no one there to tell us no"})
        lyrics.lines.push_back(Lyrics::Line{text, std::nullopt});
    return lyrics;
}

} // namespace

// Fills the members in the order they depend on each other: playlists and lyrics look their tracks
// up in m_tracks, and genres count the finished m_albums through m_albumGenres, so both come after
// the album loop. `today` feeds just the last plays and the one release date set to this day of
// the year.
GalleryLibraryServer::GalleryLibraryServer(Date today)
{
    // Makes an id from the name alone, so albums and tracks get the id of their artist's row
    // without a search: "Marit Lund" becomes "artist-marit-lund". Names that differ just in case
    // or punctuation would share an id.
    const auto artistIDOf = [](const std::string &name) {
        std::string id = "artist-";
        // The casts to unsigned char are needed because std::isalnum and std::tolower are
        // undefined for negative values, which a plain char can hold.
        for (const char c : name)
            id += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(static_cast<unsigned char>(c))) : '-';
        return galleryID(id);
    };
    // The name is wrapped in a string_view so that the text is compared and not two pointers.
    for (const ArtistRow &artist : artistRows)
        m_artists.push_back(Artist{.id = artistIDOf(artist.name),
                                   .name = artist.name,
                                   .genre = artist.genre,
                                   .isFavourite = std::string_view(artist.name) == favouriteArtist});
    for (std::size_t index = 0; index < albumRows().size(); ++index) {
        const AlbumRow &row = albumRows()[index];
        Album album;
        // Ids count from 1 while the index counts from 0, so "Blue Hour Sessions" at index 3 is
        // "album-4".
        album.id = galleryID("album-" + std::to_string(index + 1));
        album.title = row.title;
        album.artist = row.artist;
        // A compilation is left without an artist id, as no artist row stands for it; its tracks
        // still carry the ids of their own artists.
        if (std::string_view(row.artist) != variousArtists)
            album.artistID = artistIDOf(row.artist);
        album.year = row.year;
        album.setArtwork(Artwork{album.id, "cover"});
        // Apart from the on-this-day album, the date is reckoned from the year with an average of
        // 365.25 days, which lands within a day of 1 January: 2020 gives 50 years, or 18262.5
        // days, which is noon UTC on 1 January 2020.
        album.releaseDate = index == onThisDayAlbum ? galleryReleaseOnThisDay(today, int32_t(row.year))
                                                    : Date::fromUnixSeconds(86400.0 * 365.25 * double(row.year - 1970));
        album.isFavourite = row.isFavourite;
        // The genre is kept beside the album, keyed by its id; genreOf() and the genre counts
        // below read it from here.
        m_albumGenres[album.id] = row.genre;
        // Copied and not moved, since the track loop below still reads the album.
        m_albums.push_back(album);
        // The tracks, numbered on each disc.
        std::map<int, int> numbers;
        for (const TrackRow &trackRow : row.tracks) {
            // Hides the album index of the outer loop and runs on across albums, read before the
            // track is added: the first album has 11 tracks, so the second starts at index 11 with
            // "track-12".
            const int index = int(m_tracks.size());
            // On a compilation each track brings its own artist; elsewhere the album's artist
            // stands in. The id set below follows this choice.
            const std::string artist = trackRow.artist ? trackRow.artist : row.artist;
            Track track;
            track.setID(galleryID("track-" + std::to_string(index + 1)));
            track.setTitle(trackRow.title);
            track.setAlbumID(album.id);
            track.setAlbumTitle(album.title);
            track.setArtist(artist);
            track.setPrimaryArtist(artist);
            track.setArtistID(artistIDOf(artist));
            track.setArtwork(album.artwork());
            // Plays and last plays vary from track to track, the same on every run.
            track.setPlayCount(3 + (index * 37) % 58);
            track.setYear(album.year);
            track.setGenres(std::vector<std::string>{row.genre});
            track.setDuration(trackRow.seconds);
            // Between 1 and 97 hours before `today`: index 0 gives 1 hour, index 1 gives 14, and
            // index 8 gives 8, as 104 % 97 is 7. As 13 and 97 share no factor, no two of the 76
            // tracks get the same time.
            track.setLastPlayed(Date{today.seconds - 3600.0 * (1 + (index * 13) % 97)});
            // A disc's entry starts at 0 and is raised before use, so numbering begins at 1 on
            // each disc: "Low Tide" runs 1 to 6 on the first disc and 1 to 5 on the second.
            track.setIndexNumber(++numbers[trackRow.disc]);
            track.setDiscNumber(trackRow.disc);
            track.setIsFavourite(
                std::find_if(std::begin(favouriteTracks), std::end(favouriteTracks), [&](const char *title) {
                    return trackRow.title == std::string_view(title);
                }) != std::end(favouriteTracks));
            m_tracks.push_back(std::move(track));
        }
    }
    for (std::size_t index = 0; index < playlistRows().size(); ++index) {
        const PlaylistRow &row = playlistRows()[index];
        const ItemID id = galleryID("playlist-" + std::to_string(index + 1));
        // Summed from the tracks so that the playlist's total agrees with its entries: "Sunday
        // morning" comes to 9 tracks and 2301 seconds.
        double seconds = 0;
        for (const char *title : row.tracks) {
            const Track &track = trackTitled(title);
            // Ids alone are stored, in playlist order; playlistTracksOf() turns them back into
            // tracks.
            m_playlistTracks[id].push_back(track.id());
            seconds += track.duration().value_or(0);
        }
        m_playlists.push_back(
            Playlist{id, row.name, int64_t(row.tracks.size()), seconds, Artwork{id, "p"}, std::nullopt});
    }
    // Keyed by track id, as lyricsOf() looks them up; other tracks have no entry.
    m_lyrics[trackTitled("Harbour Lights").id()] = timedLyrics();
    m_lyrics[trackTitled("Northern Road").id()] = plainLyrics();
    // This list must name each genre used in the album rows, or that genre's albums go uncounted.
    // As it stands the counts are 5, 3, 3, 2 and 1, which add up to the 14 albums.
    for (const char *name : {"Jazz", "Rock", "Electronic", "Folk", "Soundtrack"}) {
        const auto albums = std::count_if(m_albums.begin(), m_albums.end(),
                                          [&](const Album &album) { return m_albumGenres[album.id] == name; });
        m_genres.push_back(Genre::make(galleryID(std::string("genre-") + name), name, int64_t(albums)));
    }
    // counts() uses the length of this list; folderContents() answers empty whatever it holds.
    m_folders = {"Electronic", "Folk", "Jazz", "Rock"};
}

// Keeps the order in which the constructor added the tracks, so discs and track numbers come out
// ascending. An id that is not an album's gives an empty list.
std::vector<Track> GalleryLibraryServer::albumTracksOf(const ItemID &album) const
{
    std::vector<Track> tracks;
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(tracks),
                 [&](const Track &track) { return track.albumID() == album; });
    return tracks;
}

std::vector<Track> GalleryLibraryServer::playlistTracksOf(const ItemID &playlist) const
{
    std::vector<Track> tracks;
    const auto found = m_playlistTracks.find(playlist);
    if (found == m_playlistTracks.end())
        return tracks;
    // The playlist's ids drive the outer loop, so the result follows playlist order and not
    // library order, and an id listed twice would give its track twice.
    for (const ItemID &id : found->second)
        for (const Track &track : m_tracks)
            if (track.id() == id)
                tracks.push_back(track);
    return tracks;
}

// Matches the track's own artist, so compilation tracks count: "Selma Aru" gets 9 tracks from her
// two albums and one from each of the two compilations, 11 in all.
std::vector<Track> GalleryLibraryServer::artistTracksOf(const std::string &artist) const
{
    std::vector<Track> tracks;
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(tracks),
                 [&](const Track &track) { return track.artist() == artist; });
    return tracks;
}

// A track without lyrics gives nullopt, not an error.
std::optional<Lyrics> GalleryLibraryServer::lyricsOf(const ItemID &track) const
{
    const auto found = m_lyrics.find(track);
    return found == m_lyrics.end() ? std::nullopt : std::optional(found->second);
}

// Matches the album's artist, so compilations an artist appears on are left out: "Selma Aru" gives
// 2.
int64_t GalleryLibraryServer::albumCountOf(const std::string &artist) const
{
    return std::count_if(m_albums.begin(), m_albums.end(), [&](const Album &album) { return album.artist == artist; });
}

// The title must match exactly. The reference points into m_albums and holds as long as that
// vector is not changed. An unknown title throws, so that a misspelling shows at once and not as
// an empty picture.
const Album &GalleryLibraryServer::albumTitled(const std::string &title) const
{
    for (const Album &album : m_albums)
        if (album.title == title)
            return album;
    throw std::out_of_range("the gallery's library has no album " + title);
}

const Artist &GalleryLibraryServer::artistNamed(const std::string &name) const
{
    for (const Artist &artist : m_artists)
        if (artist.name == name)
            return artist;
    throw std::out_of_range("the gallery's library has no artist " + name);
}

// The first track with the title wins, in library order. The constructor calls this while building
// playlists, so it must find m_tracks already filled.
const Track &GalleryLibraryServer::trackTitled(const std::string &title) const
{
    for (const Track &track : m_tracks)
        if (track.title() == title)
            return track;
    throw std::out_of_range("the gallery's library has no track " + title);
}

// An album that is not from this library gives an empty genre.
std::string GalleryLibraryServer::genreOf(const Album &album) const
{
    const auto found = m_albumGenres.find(album.id);
    return found == m_albumGenres.end() ? std::string() : found->second;
}

// Works the totals out afresh from the members on each call, so they follow the tables: 6 artists,
// 14 albums, 1 soundtrack, 3 playlists and 4 folders.
LibraryCounts GalleryLibraryServer::counts() const
{
    LibraryCounts counts;
    counts.artists = int64_t(m_artists.size());
    counts.albums = int64_t(m_albums.size());
    counts.compilations = std::count_if(m_albums.begin(), m_albums.end(), isCompilation);
    counts.soundtracks = std::count_if(m_albums.begin(), m_albums.end(),
                                       [&](const Album &album) { return genreOf(album) == "Soundtrack"; });
    counts.playlists = int64_t(m_playlists.size());
    // A genre can belong to several main genres, and two genres can share one; the set counts each
    // main genre once.
    std::set<MainGenre> mainGenres;
    for (const Genre &genre : m_genres)
        for (const MainGenre main : classify(genre.name))
            mainGenres.insert(main);
    counts.genres = int64_t(mainGenres.size());
    counts.folders = int64_t(m_folders.size());
    // Track gives its flag through a method, Artist and Album through a field. In a generic
    // lambda, `if constexpr` leaves the branch that doesn't fit uncompiled, so one test serves the
    // three types. A flag that isn't set counts as no favourite.
    const auto favourite = [](const auto &item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, Track>)
            return item.isFavourite().value_or(false);
        else
            return item.isFavourite.value_or(false);
    };
    // One artist, two albums and four tracks make 7; favouriteItems() must pick by the same test
    // for its lists to agree with this number.
    counts.favourites = std::count_if(m_artists.begin(), m_artists.end(), favourite) +
                        std::count_if(m_albums.begin(), m_albums.end(), favourite) +
                        std::count_if(m_tracks.begin(), m_tracks.end(), favourite);
    return counts;
}

QCoro::Task<std::vector<Artist>> GalleryLibraryServer::albumArtists(CancelToken)
{
    // The explicit copy is there for the same reason as in albumReleaseDates(), so m_artists stays
    // whole for the next call.
    co_return std::vector<Artist>(m_artists);
}
// The sort is not looked at: albums come in the order of the rows, whichever is asked for.
QCoro::Task<AlbumList> GalleryLibraryServer::albums(AlbumSort, std::optional<AlbumFilter> filter, CancelToken)
{
    std::vector<Album> albums;
    for (const Album &album : m_albums) {
        // Just two kinds of filter narrow the list; with no filter, or one of another kind, each
        // album is kept.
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
// Empty for any id; artistTracksOf() is the look-up by artist, and it goes by name.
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
    // The same test as in counts(), whose favourites total covers these three lists.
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
    // Fixed, and right as long as the tables mark at least one favourite.
    co_return true;
}
QCoro::Task<ArtistDetail> GalleryLibraryServer::artistDetail(ItemID, CancelToken)
{
    // Thrown inside the coroutine, so it reaches the caller on awaiting the task. The co_return
    // below is never reached but is what makes this a coroutine.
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
    co_return albumTracksOf(album);
}
QCoro::Task<std::vector<Playlist>> GalleryLibraryServer::playlists(CancelToken)
{
    co_return std::vector<Playlist>(m_playlists);
}
QCoro::Task<std::vector<PlaylistEntry>> GalleryLibraryServer::playlistEntries(ItemID playlist, CancelToken)
{
    std::vector<PlaylistEntry> entries;
    // The ids are read before each entry is added, so they run "e0", "e1" and so on. They stand
    // for positions, so a track listed twice would get two different ids. The tracks can be moved
    // out because playlistTracksOf() returns copies.
    for (Track &track : playlistTracksOf(playlist))
        entries.push_back(PlaylistEntry{"e" + std::to_string(entries.size()), std::move(track)});
    co_return entries;
}
QCoro::Task<SearchResults> GalleryLibraryServer::search(std::string, int64_t, CancelToken)
{
    co_return {};
}
QCoro::Task<std::vector<Album>> GalleryLibraryServer::searchAlbums(std::string, int64_t, CancelToken)
{
    co_return {};
}
// Scope and order make no difference: the answer is the most played tracks of the whole library,
// starting with "Quiet Arithmetic" at 60 plays.
QCoro::Task<std::vector<Track>> GalleryLibraryServer::scopeTracks(LibraryScope, LibraryPlayOrder, int64_t limit,
                                                                  CancelToken)
{
    co_return firstOf(mostPlayed(m_tracks), limit);
}
// Walks the tracks from the most played down and skips those outside the pool. An artist pool and
// a decade pool narrow the list; another kind lets each track through. The order asked for is not
// used.
QCoro::Task<std::vector<Track>> GalleryLibraryServer::poolTracks(TrackPool pool, PoolOrder, int64_t limit, CancelToken)
{
    std::vector<Track> tracks;
    for (const Track &track : mostPlayed(m_tracks)) {
        if (const auto *artist = std::get_if<TrackPool::Artist>(&pool.value); artist && track.artistID() != artist->_0)
            continue;
        // Whole-number division drops the last digit of the year, so 2016 / 10 * 10 is 2010, which
        // must equal the decade's start. A track with no year belongs to no decade.
        if (const auto *decade = std::get_if<TrackPool::DecadeCase>(&pool.value);
            decade && (!track.year() || *track.year() / 10 * 10 != decade->_0.start))
            continue;
        // Checked after the filters, so the limit counts matching tracks and not tracks looked at.
        if (int64_t(tracks.size()) < limit)
            tracks.push_back(track);
    }
    co_return tracks;
}
// The order of the rows stands for the order of adding; no date is compared. A limit above the 14
// albums is cut to 14.
QCoro::Task<std::vector<Album>> GalleryLibraryServer::recentlyAddedAlbums(int64_t limit, CancelToken)
{
    co_return std::vector<Album>(m_albums.begin(),
                                 m_albums.begin() + std::min<int64_t>(limit, int64_t(m_albums.size())));
}
// One of these dates falls on the month and day given to the constructor, so a search for albums
// released on this day finds "Blue Hour Sessions".
QCoro::Task<std::vector<Album>> GalleryLibraryServer::albumReleaseDates(CancelToken)
{
    co_return std::vector<Album>(m_albums); // a copy: GCC 12 moves a member named by co_return
}
QCoro::Task<std::vector<Track>> GalleryLibraryServer::recentlyPlayedTracks(int64_t limit, CancelToken)
{
    std::vector<Track> tracks = m_tracks;
    // Latest first: "Harbour Lights", played 1 hour before `today`, then "Paper Lanterns" at 2
    // hours. A track with no last play is taken as Date{0} and sorts after these.
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track &a, const Track &b) {
        return a.lastPlayed().value_or(Date{0}).seconds > b.lastPlayed().value_or(Date{0}).seconds;
    });
    co_return firstOf(std::move(tracks), limit);
}
QCoro::Task<std::map<ItemID, int64_t>> GalleryLibraryServer::childCounts(std::vector<ItemID> items, CancelToken)
{
    // An album's or a playlist's tracks, an artist's albums.
    std::map<ItemID, int64_t> counts;
    // Tries playlists, then artists, and takes what remains for an album, so an unknown id gets 0
    // and not an absence. "playlist-3" gives 9, "artist-selma-aru" 2 and "album-1" 11. An id asked
    // for twice keeps its one entry.
    for (const ItemID &item : items) {
        if (const auto found = m_playlistTracks.find(item); found != m_playlistTracks.end())
            counts.emplace(item, int64_t(found->second.size()));
        else if (const auto artist = std::find_if(m_artists.begin(), m_artists.end(),
                                                  [&](const Artist &each) { return each.id == item; });
                 artist != m_artists.end())
            counts.emplace(item, albumCountOf(artist->name));
        else
            counts.emplace(item, int64_t(albumTracksOf(item).size()));
    }
    co_return counts;
}
std::optional<QUrl> GalleryLibraryServer::artworkRequest(const ItemID &, const std::optional<std::string> &,
                                                         int64_t) const
{
    // No address to fetch a cover from; GalleryArtworkLoader paints covers without one.
    return std::nullopt;
}

QCoro::Task<Playlist> GalleryLibraryServer::createPlaylist(std::string, std::vector<Track>, CancelToken)
{
    // Written out here because galleryUnreachable() returns a task without a value, while this one
    // must promise a Playlist.
    throw ServerError::unreachable();
    co_return {};
}
QCoro::Task<void> GalleryLibraryServer::addToPlaylist(ItemID, std::vector<ItemID>, CancelToken)
{
    // Not a coroutine itself: it hands on the failed task, and the error appears when that is
    // awaited. The playlist stays as it was.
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
    // The favourites stay as the tables set them.
    return galleryUnreachable();
}
QCoro::Task<PlaybackPlan> GalleryLibraryServer::playbackPlan(Track, Quality, CancelToken)
{
    // No track can be played from here, so no plan is ever given out for the playback reports
    // below.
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
    // No date for any id, although the tracks themselves carry a last play.
    co_return std::nullopt;
}
QCoro::Task<void> GalleryLibraryServer::markPlayed(ItemID, Date, CancelToken)
{
    return galleryUnreachable();
}
QCoro::Task<std::vector<Track>> GalleryLibraryServer::instantMix(MixSeed, int64_t limit, CancelToken)
{
    // The most played tracks but the most played of all.
    std::vector<Track> tracks = mostPlayed(m_tracks);
    // Needs at least one track, which the tables provide. It takes off "Quiet Arithmetic" with 60
    // plays, so each mix starts with "Blue Hour (Live)" at 59, whatever the seed.
    tracks.erase(tracks.begin());
    co_return firstOf(std::move(tracks), limit);
}
QCoro::Task<std::optional<Lyrics>> GalleryLibraryServer::lyrics(ItemID track, CancelToken)
{
    // Gives timed lines for "Harbour Lights", plain ones for "Northern Road" and nullopt for the
    // rest.
    co_return lyricsOf(track);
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
    // Never reached; it makes this a coroutine, so the error above travels in the task.
    co_return SharedPlayerKey::random();
}

} // namespace ostrel::gallery
