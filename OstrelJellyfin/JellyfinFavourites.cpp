// Favourites: the favourite artists, albums and tracks, whether there is any, and marking one.
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/ParallelQueries.h"

namespace ostrel {

using namespace jellyfin;

// Puts the favourites together from three requests that run side by side, and either returns all
// three lists or throws. A partial result is not returned.
QCoro::Task<Favourites> JellyfinServer::favouriteItems(CancelToken token)
{
    // Copied into the coroutine frame first. Nothing below touches the JellyfinServer object
    // again, so the awaits depend on this local pointer alone.
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    const QueryItems favourite{item("userId", userID), item("isFavorite", "true")};
    const QueryItem sortBy = item("sortBy", "SortName");
    const QueryItem sortOrder = item("sortOrder", "Ascending");
    // QCoro tasks start running when they are created, so building the three children before the
    // first co_await is what makes them overlap. childOutcome keeps a failure as a value, so one
    // failed child does not throw past the awaits of the others.
    auto artistsChild =
        childOutcome(getConverted<Artist>(client, "/Artists",
                                          with(favourite, {item("fields", "Genres,ItemCounts,SortName"),
                                                           item("enableUserData", "true"), sortBy, sortOrder}),
                                          &makeArtist, token));
    // Albums and tracks come from the same path; only includeItemTypes tells the two requests
    // apart.
    auto albumsChild = childOutcome(getConverted<Album>(
        client, itemsPath,
        with(favourite, {item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
                         item("fields", "DateCreated,SortName"), item("enableUserData", "true"), sortBy, sortOrder}),
        &makeAlbum, token));
    auto tracksChild = childOutcome(getConverted<Track>(
        client, itemsPath,
        with(favourite, {item("includeItemTypes", "Audio"), item("recursive", "true"), item("fields", "MediaSources"),
                         item("enableUserData", "true"), sortBy, sortOrder}),
        &makeTrack, token));
    auto artists = co_await std::move(artistsChild);
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    // Has to stay between the awaits and valueOf below: a failed child has no value to read.
    throwPickedError({failureOf(artists), failureOf(albums), failureOf(tracks)});
    co_return Favourites{std::move(valueOf(artists)), std::move(valueOf(albums)), std::move(valueOf(tracks))};
}

// Uses the same three filters as favouriteItems, so a filter changed there needs changing here
// too.
QCoro::Task<bool> JellyfinServer::hasFavourites(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    const QueryItems favourite{item("userId", userID), item("isFavorite", "true")};
    // Asks for the total without any items, since only the counts are compared.
    const QueryItem noItems = item("limit", "0");
    auto artistsChild = childOutcome(getCount(client, "/Artists", with(favourite, {noItems}), token));
    auto albumsChild = childOutcome(
        getCount(client, itemsPath,
                 with(favourite, {item("includeItemTypes", "MusicAlbum"), item("recursive", "true"), noItems}), token));
    auto tracksChild = childOutcome(
        getCount(client, itemsPath,
                 with(favourite, {item("includeItemTypes", "Audio"), item("recursive", "true"), noItems}), token));
    auto artists = co_await std::move(artistsChild);
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    throwPickedError({failureOf(artists), failureOf(albums), failureOf(tracks)});
    // Counts of 0, 0 and 3 give true; only 0, 0 and 0 give false.
    co_return valueOf(artists) > 0 || valueOf(albums) > 0 || valueOf(tracks) > 0;
}

QCoro::Task<void> JellyfinServer::setFavourite(ItemID itemID, bool favourite, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    // Marking and unmarking share path and query, and differ only in the HTTP method.
    HttpRequest request = client->makeRequest(favourite ? "POST" : "DELETE",
                                              endpointPath({"UserFavoriteItems", rawPathSegment(itemID).constData()}),
                                              {item("userId", userID)}, std::nullopt, true);
    co_await sendWrite(client, std::move(request), false, token);
}

} // namespace ostrel
