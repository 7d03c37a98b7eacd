// The library counts and the genre list: parallel counts over the whole library.
#include "OstrelCore/library/MainGenre.h"
#include "OstrelJellyfin/AlbumKinds.h"
#include "OstrelJellyfin/JellyfinOperations.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelServer/ParallelQueries.h"

#include <map>
#include <set>

namespace ostrel::jellyfin {

namespace {

// Both public operations here start all their counting requests before awaiting any of them, since
// a QCoro task runs as soon as it is created. libraryCounts mixes plain totals with one full album
// list, read for the figures no total can give. genres first reads the server's genre list,
// because the counts it starts next depend on how those names group. Each child ends in an outcome
// holding a value or a failure; all outcomes are collected, throwPickedError sees the failures
// together, and only then are values read.
const QByteArray itemsPath = "/Items";

// What the all-albums answer tells: compilations, soundtracks and distinct main genres.
struct AlbumFigures {
    // An album that passes both tests is counted in both of these figures, so they can overlap and
    // must not be added up as separate albums.
    int64_t compilations = 0;
    int64_t soundtracks = 0;
    int64_t genres = 0;
};

// Fetches the list on the caller's thread, then hands the decoding of the body to decodeOnWorker.
// The query comes from the caller and has to request the Genres field, which the genre figure is
// read from.
QCoro::Task<AlbumFigures> albumFigures(JellyfinClientPtr client, QueryItems query, CancelToken token)
{
    QByteArray body = co_await getBody(client, itemsPath, std::move(query), token);
    // A named job, not a temporary of the co_await expression (GCC 12 mishandles those).
    auto job = [body = std::move(body)] {
        // The figures and the set live inside the job and the result is returned by value, so the
        // worker shares no state with the waiting coroutine.
        AlbumFigures figures;
        std::set<MainGenre> mainGenres;
        Wire::forEachItem(body, [&](Wire::Item &&item) {
            figures.compilations += isCompilation(item) ? 1 : 0;
            figures.soundtracks += isSoundtrackItem(item) ? 1 : 0;
            // One genre name may classify into several main genres, and the set keeps each once:
            // three albums whose names all lead to the same main genre add 1 to the figure, not 3.
            if (item.genres)
                for (const std::string &genre : *item.genres)
                    for (MainGenre main : classify(genre))
                        mainGenres.insert(main);
        });
        figures.genres = int64_t(mainGenres.size());
        return figures;
    };
    co_return co_await decodeOnWorker(std::move(job), token);
}

// The folders figure: the direct children of the one music library, else the number of libraries.
QCoro::Task<int64_t> folderCount(JellyfinClientPtr client, std::string userID, CancelToken token)
{
    const std::vector<Wire::Item> views = co_await musicViews(client, token);
    // Only exactly one library leads to a second request; none gives 0 and three give 3.
    if (views.size() != 1)
        co_return int64_t(views.size());
    QueryItems query{item("userId", userID), item("parentId", views.front().id), item("limit", "0")};
    co_return co_await getCount(client, itemsPath, std::move(query), token);
}

// Takes the query by value so it can append a limit of 0: the answer then needs to carry only its
// total, which getCount reads, giving 0 when it is absent.
QCoro::Task<int64_t> countOf(JellyfinClientPtr client, QByteArray path, QueryItems query, CancelToken token)
{
    query.push_back(item("limit", "0"));
    co_return co_await getCount(std::move(client), std::move(path), std::move(query), std::move(token));
}

} // namespace

QCoro::Task<LibraryCounts> libraryCounts(JellyfinClientPtr client, CancelToken token)
{
    // Without a user id this throws unauthorized before any child has been started.
    const std::string userID = client->requireUserID();
    const QueryItem user = item("userId", userID);
    // Started in this order...
    auto albumList = childOutcome(albumFigures(client,
                                               {user, item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
                                                item("fields", "Genres,ProviderIds"), item("enableImages", "false"),
                                                item("enableUserData", "false")},
                                               token));
    // This child may itself make two requests in a row, first the libraries and then the count
    // inside the single one.
    auto folders = childOutcome(folderCount(client, userID, token));
    auto artists = childOutcome(countOf(client, "/Artists/AlbumArtists", {user}, token));
    auto albums = childOutcome(
        countOf(client, itemsPath, {user, item("includeItemTypes", "MusicAlbum"), item("recursive", "true")}, token));
    auto playlistCount = childOutcome(
        countOf(client, itemsPath, {user, item("includeItemTypes", "Playlist"), item("recursive", "true")}, token));
    auto favouriteArtists = childOutcome(countOf(client, "/Artists", {user, item("isFavorite", "true")}, token));
    auto favouriteAlbums = childOutcome(countOf(
        client, itemsPath,
        {user, item("includeItemTypes", "MusicAlbum"), item("isFavorite", "true"), item("recursive", "true")}, token));
    auto favouriteTracks = childOutcome(countOf(
        client, itemsPath,
        {user, item("includeItemTypes", "Audio"), item("isFavorite", "true"), item("recursive", "true")}, token));
    // ...and awaited, and their failures listed, in this one.
    auto artistsOutcome = co_await std::move(artists);
    auto albumsOutcome = co_await std::move(albums);
    auto playlistsOutcome = co_await std::move(playlistCount);
    auto favouriteArtistsOutcome = co_await std::move(favouriteArtists);
    auto favouriteAlbumsOutcome = co_await std::move(favouriteAlbums);
    auto favouriteTracksOutcome = co_await std::move(favouriteTracks);
    auto foldersOutcome = co_await std::move(folders);
    auto albumListOutcome = co_await std::move(albumList);
    // Has to stand after the last await and before the first valueOf: by now no child is still
    // running, and an outcome that failed has no value to read.
    throwPickedError({failureOf(artistsOutcome), failureOf(albumsOutcome), failureOf(playlistsOutcome),
                      failureOf(favouriteArtistsOutcome), failureOf(favouriteAlbumsOutcome),
                      failureOf(favouriteTracksOutcome), failureOf(foldersOutcome), failureOf(albumListOutcome)});
    const AlbumFigures &figures = valueOf(albumListOutcome);
    LibraryCounts counts;
    counts.artists = valueOf(artistsOutcome);
    counts.albums = valueOf(albumsOutcome);
    counts.compilations = figures.compilations;
    counts.soundtracks = figures.soundtracks;
    counts.playlists = valueOf(playlistsOutcome);
    counts.genres = figures.genres;
    counts.folders = valueOf(foldersOutcome);
    // One sum over three kinds of item: 2 artists, 3 albums and 10 tracks give 15.
    counts.favourites =
        valueOf(favouriteArtistsOutcome) + valueOf(favouriteAlbumsOutcome) + valueOf(favouriteTracksOutcome);
    co_return counts;
}

QCoro::Task<std::vector<Genre>> genres(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems listQuery{item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("sortBy", "SortName"),
                         item("sortOrder", "Ascending"), item("fields", "ItemCounts")};
    const Wire::Items serverGenres = co_await getItems(client, "/MusicGenres", std::move(listQuery), token);

    // Group the server genres by the main genres their names classify into, in the server's order.
    std::map<MainGenre, std::vector<ServerGenre>> groups;
    for (const Wire::Item &genre : serverGenres.items) {
        // A genre without a name cannot be classified, and the dereferences below rely on the name
        // being present.
        if (!hasText(genre.name))
            continue;
        // A missing album count is taken as 0, so the genre still joins its groups.
        const ServerGenre serverGenre{ItemID::jellyfin(genre.id), *genre.name, genre.albumCount.value_or(0)};
        for (MainGenre main : classify(*genre.name))
            groups[main].push_back(serverGenre);
    }

    // One album count per group, all at once; each outcome is held by its main genre.
    std::vector<std::pair<MainGenre, QCoro::Task<ChildOutcome<int64_t>>>> children;
    // Builds one query per group and starts it at once; the task is kept beside its main genre so
    // the outcome can be matched later.
    for (const auto &[main, members] : groups) {
        std::vector<ItemID> ids;
        for (const ServerGenre &member : members)
            ids.push_back(member.id);
        // A single query names all ids of the group. Adding up the members' own album counts
        // instead would count an album twice when it carries two of those genres.
        QueryItems query{item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
                         item("genreIds", joinedIDs(ids)), item("limit", "0")};
        children.emplace_back(main, childOutcome(getCount(client, itemsPath, std::move(query), token)));
    }
    std::map<MainGenre, ChildOutcome<int64_t>> counts;
    std::vector<std::optional<ServerError>> failures;
    // A failed child does not end the loop, so the remaining ones are still awaited and their
    // failures gathered too.
    for (auto &[main, child] : children) {
        ChildOutcome<int64_t> outcome = co_await std::move(child);
        // Read before the outcome is moved into the map on the next step.
        failures.push_back(failureOf(outcome));
        counts.emplace(main, std::move(outcome));
    }
    throwPickedError(failures);

    std::vector<Genre> result;
    // The order of allCases sets the order of the result, whatever order the server listed its
    // genres in.
    for (MainGenre main : allCases<MainGenre>()) {
        const auto group = groups.find(main);
        // A main genre without a group has no entry in counts either, so skipping it here keeps
        // counts.at below from throwing.
        if (group == groups.end())
            continue;
        const std::optional<ServerGenre> chosen = representative(main, group->second);
        // Index 0 is the value alternative; any failure has already been raised by
        // throwPickedError.
        const int64_t albumCount = std::get<0>(counts.at(main));
        // A group with no representative or no albums is left out of the list.
        if (!chosen || albumCount <= 0)
            continue;
        std::vector<ItemID> members;
        for (const ServerGenre &member : group->second)
            members.push_back(member.id);
        // The id comes from the representative server genre, the title from the main genre and the
        // count from the group's query, while members keeps the ids of the whole group.
        result.push_back(Genre::make(chosen->id, std::string(title(main)), albumCount, std::move(members)));
    }
    co_return result;
}

} // namespace ostrel::jellyfin
