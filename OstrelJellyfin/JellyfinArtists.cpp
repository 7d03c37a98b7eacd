// Artists: the album artists (of the library or of genres), the artists browser's albums and tracks
// of one artist, and the artist page.
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/ParallelQueries.h"

#include <QString>

#include <algorithm>

namespace ostrel {

using namespace jellyfin;

namespace {

// The full-width ranges mirror the ASCII ones: U+FF21 to U+FF26 are the full-width A to F, so
// U+FF26 passes and U+FF27, the full-width G, does not.
bool isHexScalar(char32_t c)
{
    const bool ascii = (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
    const bool fullWidth = (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46);
    return ascii || fullWidth;
}

// A server artist id: exactly 32 characters, each a hexadecimal digit (full-width forms count).
bool isArtistID(const std::string &raw)
{
    // Counted in code points, not bytes: 32 full-width digits take 96 bytes of UTF-8 in raw but
    // make 32 scalars here, so a test on raw.size() would refuse them.
    const std::u32string scalars = QString::fromStdString(raw).toStdU32String();
    return scalars.size() == 32 && std::all_of(scalars.begin(), scalars.end(), isHexScalar);
}

// Serves both public artist lists. Without genres the genreIds item is left out and the whole
// library answers; a list that is present but empty still sends the item.
QCoro::Task<std::vector<Artist>> albumArtistList(JellyfinClientPtr client, std::optional<std::vector<ItemID>> genres,
                                                 CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID), item("sortBy", "SortName"), item("sortOrder", "Ascending"),
                     item("fields", "Genres,ItemCounts,SortName")};
    if (genres)
        query.push_back(item("genreIds", joinedIDs(*genres)));
    co_return co_await getConverted<Artist>(client, "/Artists/AlbumArtists", std::move(query), &makeArtist, token);
}

} // namespace

QCoro::Task<std::vector<Artist>> JellyfinServer::albumArtists(CancelToken token)
{
    // Not a coroutine itself: m_client is copied into the helper's own parameter during this call,
    // so the running task does not read this object later.
    return albumArtistList(m_client, std::nullopt, std::move(token));
}

QCoro::Task<std::vector<Artist>> JellyfinServer::albumArtistsInGenre(std::vector<ItemID> genres, CancelToken token)
{
    return albumArtistList(m_client, std::move(genres), std::move(token));
}

QCoro::Task<ArtistTracks> JellyfinServer::artistTracks(ItemID artist, CancelToken token)
{
    // The frame holds its own client pointer, so nothing after a suspension goes through this.
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    // A malformed id ends as notFound before either query is made.
    if (!isArtistID(artist.rawValue))
        throw ServerError::notFound();
    const std::string id = artist.rawValue;
    // Captures id by value because the lambda is moved into getPage, and so it carries its own
    // copy instead of pointing into this frame.
    auto artistAlbum = [id](std::vector<ArtistAlbum> &albums, Wire::Item &&albumItem) {
        std::optional<Album> album = makeAlbum(albumItem);
        if (!album)
            return;
        // Only taking part: the artist is none of the album's album artists.
        const bool amongAlbumArtists =
            albumItem.albumArtists &&
            std::any_of(albumItem.albumArtists->begin(), albumItem.albumArtists->end(),
                        [&](const Wire::NamedItem &albumArtist) { return albumArtist.id == id; });
        // makeAlbum got the item as an lvalue, so albumArtists and childCount can still be read
        // here. For artist X, album artists [Y, X] give false and [Y] gives true; an absent list
        // also gives true.
        albums.push_back(ArtistAlbum{std::move(*album), !amongAlbumArtists, albumItem.childCount});
    };
    // Both children are created before either is awaited, so the two queries overlap.
    auto albumsChild = childOutcome(getPage<std::vector<ArtistAlbum>>(
        client, itemsPath,
        {item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
         item("artistIds", id), item("fields", "ChildCount")},
        std::move(artistAlbum), token));
    auto tracksChild = childOutcome(getConverted<Track>(
        client, itemsPath,
        {item("userId", userID), item("includeItemTypes", "Audio"), item("recursive", "true"), item("artistIds", id),
         item("fields", "MediaSources,Genres"), item("enableUserData", "true")},
        &makeTrack, token));
    // Both outcomes are awaited before either is judged, so throwPickedError chooses among all
    // failures; valueOf is read only once it has returned without throwing.
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    throwPickedError({failureOf(albums), failureOf(tracks)});
    co_return ArtistTracks{std::move(valueOf(albums)), std::move(valueOf(tracks))};
}

QCoro::Task<ArtistDetail> JellyfinServer::artistDetail(ItemID artist, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    // Refers into the by-value parameter, which lives in the coroutine frame and so stays valid
    // across the awaits.
    const std::string &id = artist.rawValue;
    auto artistChild = childOutcome(getFirst<Artist>(
        client, itemsPath,
        {item("userId", userID), item("ids", id), item("fields", "Genres,ItemCounts"), item("enableUserData", "true")},
        &makeArtist, token));
    // Albums are matched by albumArtistIds but the tracks below by artistIds, so a listed track
    // may belong to an album that is not in this list.
    auto albumsChild = childOutcome(
        getConverted<Album>(client, itemsPath,
                            {item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
                             item("albumArtistIds", id), item("sortBy", "ProductionYear,SortName"),
                             item("sortOrder", "Descending,Ascending"), item("fields", "DateCreated")},
                            &makeAlbum, token));
    // At most five tracks, highest play count first, with equal counts ordered by name.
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
    std::optional<Artist> &artistValue = valueOf(artistAnswer);
    if (!artistValue)
        throw ServerError::notFound();
    ArtistDetail detail{std::move(*artistValue), std::move(valueOf(albums)), std::move(valueOf(tracks))};
    // Replaces the count makeArtist set, so that it agrees with the list shown: with 9 albums
    // converted it is 9, whatever the item said. It reads detail.albums because the outcome's
    // vector has been moved from by now.
    detail.artist.albumCount = int64_t(detail.albums.size());
    co_return detail;
}

} // namespace ostrel
