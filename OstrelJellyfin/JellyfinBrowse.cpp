// The browse operations of JellyfinServer that run parallel queries (see ParallelQueries.h).
#include "OstrelJellyfin/JellyfinOperations.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/ParallelQueries.h"

#include <QString>

#include <algorithm>

namespace ostrel::jellyfin {

namespace {

const QByteArray itemsPath = "/Items";

// Takes base by value, so a shared list passed in stays unchanged for the next query. Items are
// appended in order; one whose name is already in base is added beside it, not put in its place.
QueryItems with(QueryItems base, std::initializer_list<QueryItem> more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Only space and tab count as blank, so a search text holding just a line break is still sent.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Takes a whole code point, since the full-width forms lie far outside the range of a single char.
bool isHexScalar(char32_t c)
{
    const bool ascii = (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
    const bool fullWidth = (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46);
    return ascii || fullWidth;
}

// A server artist id: exactly 32 characters, each a hexadecimal digit (full-width forms count).
bool isArtistID(const std::string &raw)
{
    // The conversion from UTF-8 comes first so that size() counts characters: 32 ASCII digits and
    // 32 full-width digits both give 32, though their byte lengths are 32 and 96.
    const std::u32string scalars = QString::fromStdString(raw).toStdU32String();
    return scalars.size() == 32 && std::all_of(scalars.begin(), scalars.end(), isHexScalar);
}

} // namespace

// Runs an album query and a track query side by side, then marks each album by whether the artist
// is among its album artists. The client and the id are by-value parameters, so the frame keeps
// them for as long as the task runs.
QCoro::Task<ArtistTracks> artistTracks(JellyfinClientPtr client, ItemID artist, CancelToken token)
{
    const std::string userID = client->requireUserID();
    // Refuses a malformed id before any child starts, so no request is made for it.
    if (!isArtistID(artist.rawValue))
        throw ServerError::notFound();
    const std::string &id = artist.rawValue;
    // Fetched as wire items, not as converted albums, because the loop below needs albumArtists
    // and childCount from the same item that makes the album.
    auto albumsChild =
        childOutcome(getItems(client, itemsPath,
                              {item("userId", userID), item("includeItemTypes", "MusicAlbum"),
                               item("recursive", "true"), item("artistIds", id), item("fields", "ChildCount")},
                              token));
    auto tracksChild = childOutcome(getConverted<Track>(
        client, itemsPath,
        {item("userId", userID), item("includeItemTypes", "Audio"), item("recursive", "true"), item("artistIds", id),
         item("fields", "MediaSources,Genres"), item("enableUserData", "true")},
        &makeTrack, token));
    // The awaits run one after the other, but both queries are already under way, so the order
    // here decides nothing about the result.
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    // Must precede valueOf: a child that failed has no value to read. One failure fails the whole
    // operation, and no half-filled result is returned.
    throwPickedError({failureOf(albums), failureOf(tracks)});
    ArtistTracks result;
    // Keeps the order of the server's answer; items that do not convert are skipped, so there can
    // be fewer albums than items.
    for (const Wire::Item &albumItem : valueOf(albums).items) {
        std::optional<Album> album = makeAlbum(albumItem);
        if (!album)
            continue;
        // Only taking part: the artist is none of the album's album artists.
        const bool amongAlbumArtists =
            albumItem.albumArtists &&
            std::any_of(albumItem.albumArtists->begin(), albumItem.albumArtists->end(),
                        [&](const Wire::NamedItem &albumArtist) { return albumArtist.id == id; });
        // The flag is the negation: an item without albumArtists makes amongAlbumArtists false and
        // is therefore marked as only taking part. The item is const here, so makeAlbum has left
        // its fields in place.
        result.albums.push_back(ArtistAlbum{std::move(*album), !amongAlbumArtists, albumItem.childCount});
    }
    result.tracks = std::move(valueOf(tracks));
    co_return result;
}

// Three parallel queries, one for each kind of favourite, all sorted by name. The result is all or
// nothing: if the track query fails, the artists and albums already received are dropped and the
// picked error is thrown.
QCoro::Task<Favourites> favouriteItems(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    const QueryItems sorted{item("sortBy", "SortName"), item("sortOrder", "Ascending")};
    // The artists have an endpoint of their own, so this query needs neither the recursive nor the
    // includeItemTypes item that the two on itemsPath carry.
    auto artistsChild = childOutcome(
        getConverted<Artist>(client, "/Artists",
                             with({item("userId", userID), item("isFavorite", "true"),
                                   item("fields", "Genres,ItemCounts,SortName"), item("enableUserData", "true")},
                                  {sorted[0], sorted[1]}),
                             &makeArtist, token));
    auto albumsChild =
        childOutcome(getConverted<Album>(client, itemsPath,
                                         with({item("userId", userID), item("isFavorite", "true"),
                                               item("recursive", "true"), item("includeItemTypes", "MusicAlbum"),
                                               item("fields", "DateCreated,SortName"), item("enableUserData", "true")},
                                              {sorted[0], sorted[1]}),
                                         &makeAlbum, token));
    auto tracksChild = childOutcome(getConverted<Track>(
        client, itemsPath,
        with({item("userId", userID), item("isFavorite", "true"), item("recursive", "true"),
              item("includeItemTypes", "Audio"), item("fields", "MediaSources"), item("enableUserData", "true")},
             {sorted[0], sorted[1]}),
        &makeTrack, token));
    auto artists = co_await std::move(artistsChild);
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    throwPickedError({failureOf(artists), failureOf(albums), failureOf(tracks)});
    co_return Favourites{std::move(valueOf(artists)), std::move(valueOf(albums)), std::move(valueOf(tracks))};
}

// Answers from three counts without fetching the favourites: limit 0 asks for no items, and
// getCount takes the number from the answer.
QCoro::Task<bool> hasFavourites(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    auto artistsChild = childOutcome(
        getCount(client, "/Artists", {item("userId", userID), item("isFavorite", "true"), item("limit", "0")}, token));
    auto albumsChild =
        childOutcome(getCount(client, itemsPath,
                              {item("userId", userID), item("isFavorite", "true"),
                               item("includeItemTypes", "MusicAlbum"), item("recursive", "true"), item("limit", "0")},
                              token));
    auto tracksChild =
        childOutcome(getCount(client, itemsPath,
                              {item("userId", userID), item("isFavorite", "true"), item("includeItemTypes", "Audio"),
                               item("recursive", "true"), item("limit", "0")},
                              token));
    auto artists = co_await std::move(artistsChild);
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    // A failed count throws even when another count is already above zero, so true is returned
    // only when all three queries succeeded.
    throwPickedError({failureOf(artists), failureOf(albums), failureOf(tracks)});
    // One kind is enough: counts of 0, 0 and 3 give true, and 0, 0 and 0 give false.
    co_return valueOf(artists) > 0 || valueOf(albums) > 0 || valueOf(tracks) > 0;
}

// Joins three parallel queries into the artist page. The artist query alone decides whether the
// page exists; empty album or track lists still give a page.
QCoro::Task<ArtistDetail> artistDetail(JellyfinClientPtr client, ItemID artist, CancelToken token)
{
    const std::string userID = client->requireUserID();
    const std::string &id = artist.rawValue;
    auto artistChild = childOutcome(getItems(
        client, itemsPath,
        {item("userId", userID), item("ids", id), item("fields", "Genres,ItemCounts"), item("enableUserData", "true")},
        token));
    // Asks by albumArtistIds, newest production year first and by name within a year. The tracks
    // below go by artistIds instead, which is why they need not come from these albums.
    auto albumsChild = childOutcome(
        getConverted<Album>(client, itemsPath,
                            {item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
                             item("albumArtistIds", id), item("sortBy", "ProductionYear,SortName"),
                             item("sortOrder", "Descending,Ascending"), item("fields", "DateCreated")},
                            &makeAlbum, token));
    // The limit of 5 works together with the sort: the server orders by play count first, so the
    // cut leaves the most played tracks.
    auto tracksChild = childOutcome(getConverted<Track>(
        client, itemsPath,
        {item("userId", userID), item("includeItemTypes", "Audio"), item("recursive", "true"), item("artistIds", id),
         item("sortBy", "PlayCount,SortName"), item("sortOrder", "Descending,Ascending"), item("limit", "5"),
         item("fields", "MediaSources"), item("enableUserData", "true")},
        &makeTrack, token));
    auto artistAnswer = co_await std::move(artistChild);
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    throwPickedError({failureOf(artistAnswer), failureOf(albums), failureOf(tracks)});
    // The first item of the answer is the artist; further items are ignored.
    const std::vector<Wire::Item> &found = valueOf(artistAnswer).items;
    // The empty test guards front(), which is undefined on an empty vector. No item and an item
    // that does not convert both end as nullopt, hence as notFound.
    std::optional<Artist> artistValue = found.empty() ? std::nullopt : makeArtist(found.front());
    if (!artistValue)
        throw ServerError::notFound();
    ArtistDetail detail{std::move(*artistValue), std::move(valueOf(albums)), std::move(valueOf(tracks))};
    // Set last, from the list that was moved into detail: if the item reported 12 albums and 10
    // were converted here, the page says 10.
    detail.artist.albumCount = int64_t(detail.albums.size());
    co_return detail;
}

// Loads the album and its tracks in parallel. An album without tracks is a valid answer with an
// empty list, while a missing album item is notFound even if tracks came back.
QCoro::Task<AlbumDetail> albumDetail(JellyfinClientPtr client, ItemID album, CancelToken token)
{
    const std::string userID = client->requireUserID();
    auto albumChild = childOutcome(getItems(client, itemsPath,
                                            {item("userId", userID), item("ids", album.rawValue),
                                             item("fields", "DateCreated"), item("enableUserData", "true")},
                                            token));
    // The same token goes to both children, so one cancellation reaches the album query and the
    // track query alike.
    auto tracksChild = childOutcome(albumTracks(client, album, token));
    auto albumAnswer = co_await std::move(albumChild);
    auto tracks = co_await std::move(tracksChild);
    throwPickedError({failureOf(albumAnswer), failureOf(tracks)});
    // A reference into albumAnswer, which must outlive it; makeAlbum therefore reads the item in
    // place, without a copy of the answer.
    const std::vector<Wire::Item> &found = valueOf(albumAnswer).items;
    std::optional<Album> albumValue = found.empty() ? std::nullopt : makeAlbum(found.front());
    if (!albumValue)
        throw ServerError::notFound();
    co_return AlbumDetail{std::move(*albumValue), std::move(valueOf(tracks))};
}

// Runs one search over four kinds in parallel and returns them together, or throws if one of them
// fails.
QCoro::Task<SearchResults> search(JellyfinClientPtr client, std::string query, int64_t limit, CancelToken token)
{
    const std::string userID = client->requireUserID();
    // all_of is true for an empty range, so an empty query and one of spaces and tabs both return
    // empty results without a request. The user id is still required, since it is read first.
    if (std::all_of(query.begin(), query.end(), isBlank))
        co_return SearchResults{};
    // The search text goes out as typed, untrimmed.
    const QueryItems shared{item("userId", userID), item("searchTerm", query), item("limit", std::to_string(limit)),
                            item("recursive", "true")};
    auto artistsChild = childOutcome(getConverted<Artist>(client, "/Artists/AlbumArtists", shared, &makeArtist, token));
    // with() works on a copy, so shared keeps its four items and the item type added here does not
    // leak into the next queries.
    auto albumsChild = childOutcome(getConverted<Album>(
        client, itemsPath, with(shared, {item("includeItemTypes", "MusicAlbum")}), &makeAlbum, token));
    auto tracksChild =
        childOutcome(getConverted<Track>(client, itemsPath,
                                         with(shared, {item("includeItemTypes", "Audio"),
                                                       item("fields", "MediaSources"), item("enableUserData", "true")}),
                                         &makeTrack, token));
    auto playlistsChild = childOutcome(getConverted<Playlist>(
        client, itemsPath,
        with(shared, {item("includeItemTypes", "Playlist"), item("fields", "ChildCount,DateCreated")}), &makePlaylist,
        token));
    auto artists = co_await std::move(artistsChild);
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    auto playlistList = co_await std::move(playlistsChild);
    // All four outcomes are passed in one call, after the last await, so the choice of error does
    // not depend on which query finished first.
    throwPickedError({failureOf(artists), failureOf(albums), failureOf(tracks), failureOf(playlistList)});
    co_return SearchResults{std::move(valueOf(artists)), std::move(valueOf(albums)), std::move(valueOf(tracks)),
                            std::move(valueOf(playlistList))};
}

} // namespace ostrel::jellyfin
