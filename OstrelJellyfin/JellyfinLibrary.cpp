// The library's overview: the folder tree, the counts beside the categories, the genre list and the
// child counts of items.
#include "OstrelCore/library/MainGenre.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/ParallelQueries.h"

#include <map>
#include <set>

namespace ostrel {

using namespace jellyfin;

namespace {

// One of the user's libraries whose collection type is "music".
struct MusicView {
    std::string id;
    std::optional<MusicFolder> folder; // none when the view has no name
};

QCoro::Task<std::vector<MusicView>> musicViews(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    auto keepMusic = [](std::vector<MusicView> &views, Wire::Item &&view) {
        if (view.collectionType && *view.collectionType == "music")
            views.push_back(MusicView{view.id, makeMusicFolder(view)});
    };
    // Built before the co_await: GCC 12 mishandles literals and initializer lists inside one.
    QByteArray path = "/UserViews";
    QueryItems query{item("userId", userID)};
    co_return co_await getPage<std::vector<MusicView>>(client, std::move(path), std::move(query), std::move(keepMusic),
                                                       token);
}

QCoro::Task<FolderContents> folderItems(JellyfinClientPtr client, std::string folderID, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID),
                     item("parentId", folderID),
                     item("sortBy", "ParentIndexNumber,IndexNumber,SortName"),
                     item("sortOrder", "Ascending"),
                     item("fields", "MediaSources,SortName"),
                     item("enableUserData", "true")};
    auto sortIn = [](FolderContents &contents, Wire::Item &&item) {
        if (item.type && *item.type == "Audio") {
            if (auto track = makeTrack(item))
                contents.tracks.push_back(std::move(*track));
        } else if (item.isFolder.value_or(false)) {
            if (auto folder = makeMusicFolder(item))
                contents.folders.push_back(std::move(*folder));
        }
    };
    co_return co_await getPage<FolderContents>(client, itemsPath, std::move(query), std::move(sortIn), token);
}

// What the all-albums answer tells: compilations, soundtracks and distinct main genres.
struct AlbumFigures {
    int64_t compilations = 0;
    int64_t soundtracks = 0;
    std::set<MainGenre> mainGenres;
};

// The figures of every album, read from the album list by name with the classification fields: the list
// the albums page asks for, so counts and page asked at about the same time (the library opened after
// sign-in) share one request and its one read instead of each sending a whole-library list (AlbumLists).
QCoro::Task<AlbumFigures> albumFigures(std::shared_ptr<AlbumLists> lists, JellyfinClientPtr client, CancelToken token)
{
    AlbumListReadPtr read = co_await AlbumLists::read(std::move(lists), std::move(client), AlbumSort::name, token);
    // Taken on the worker pool, where the shared list is let go (the last one to do so frees it there).
    auto take = [read = std::move(read)]() mutable {
        AlbumFigures figures{read->compilations, read->soundtracks(), read->mainGenres};
        read.reset();
        return figures;
    };
    AlbumFigures figures = co_await runOnWorker(std::move(take), token);
    co_return figures;
}

// The folders figure: the direct children of the one music library, else the number of libraries.
QCoro::Task<int64_t> folderCount(JellyfinClientPtr client, std::string userID, CancelToken token)
{
    const std::vector<MusicView> views = co_await musicViews(client, token);
    if (views.size() != 1)
        co_return int64_t(views.size());
    QueryItems query{item("userId", userID), item("parentId", views.front().id), item("limit", "0")};
    co_return co_await getCount(client, itemsPath, std::move(query), token);
}

QCoro::Task<int64_t> countOf(JellyfinClientPtr client, QByteArray path, QueryItems query, CancelToken token)
{
    query.push_back(item("limit", "0"));
    co_return co_await getCount(std::move(client), std::move(path), std::move(query), std::move(token));
}

} // namespace

QCoro::Task<FolderContents> JellyfinServer::folderContents(std::optional<ItemID> folder, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    client->requireUserID();
    if (folder)
        co_return co_await folderItems(client, folder->rawValue, token);
    std::vector<MusicView> views = co_await musicViews(client, token);
    if (views.size() == 1)
        co_return co_await folderItems(client, views.front().id, token);
    FolderContents libraries;
    for (MusicView &view : views)
        if (view.folder)
            libraries.folders.push_back(std::move(*view.folder));
    co_return libraries;
}

QCoro::Task<LibraryCounts> JellyfinServer::libraryCounts(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    const QueryItem user = item("userId", userID);
    const QueryItem favourite = item("isFavorite", "true");
    // Started in this order...
    auto albumList = childOutcome(albumFigures(m_albumLists, client, token));
    auto folders = childOutcome(folderCount(client, userID, token));
    auto artists = childOutcome(countOf(client, "/Artists/AlbumArtists", {user}, token));
    auto albums = childOutcome(
        countOf(client, itemsPath, {user, item("includeItemTypes", "MusicAlbum"), item("recursive", "true")}, token));
    auto playlistCount = childOutcome(
        countOf(client, itemsPath, {user, item("includeItemTypes", "Playlist"), item("recursive", "true")}, token));
    auto favouriteArtists = childOutcome(countOf(client, "/Artists", {user, favourite}, token));
    auto favouriteAlbums = childOutcome(
        countOf(client, itemsPath, {user, favourite, item("includeItemTypes", "MusicAlbum"), item("recursive", "true")},
                token));
    auto favouriteTracks = childOutcome(countOf(
        client, itemsPath, {user, favourite, item("includeItemTypes", "Audio"), item("recursive", "true")}, token));
    // ...and awaited, and their failures listed, in this one.
    auto artistsOutcome = co_await std::move(artists);
    auto albumsOutcome = co_await std::move(albums);
    auto playlistsOutcome = co_await std::move(playlistCount);
    auto favouriteArtistsOutcome = co_await std::move(favouriteArtists);
    auto favouriteAlbumsOutcome = co_await std::move(favouriteAlbums);
    auto favouriteTracksOutcome = co_await std::move(favouriteTracks);
    auto foldersOutcome = co_await std::move(folders);
    auto albumListOutcome = co_await std::move(albumList);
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
    counts.genres = int64_t(figures.mainGenres.size());
    counts.folders = valueOf(foldersOutcome);
    counts.favourites =
        valueOf(favouriteArtistsOutcome) + valueOf(favouriteAlbumsOutcome) + valueOf(favouriteTracksOutcome);
    co_return counts;
}

QCoro::Task<std::vector<Genre>> JellyfinServer::genres(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    QueryItems listQuery{item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("sortBy", "SortName"),
                         item("sortOrder", "Ascending"), item("fields", "ItemCounts")};
    auto named = [](std::vector<ServerGenre> &genres, Wire::Item &&genre) {
        if (hasText(genre.name))
            genres.push_back(ServerGenre{ItemID::jellyfin(genre.id), *genre.name, genre.albumCount.value_or(0)});
    };
    const std::vector<ServerGenre> serverGenres = co_await getPage<std::vector<ServerGenre>>(
        client, "/MusicGenres", std::move(listQuery), std::move(named), token);

    // Group the server genres by the main genres their names classify into, in the server's order.
    std::map<MainGenre, std::vector<ServerGenre>> groups;
    for (const ServerGenre &serverGenre : serverGenres)
        for (MainGenre main : classify(serverGenre.name))
            groups[main].push_back(serverGenre);

    // One album count per group, all at once; each outcome is held by its main genre.
    std::vector<std::pair<MainGenre, QCoro::Task<ChildOutcome<int64_t>>>> children;
    for (const auto &[main, members] : groups) {
        std::vector<ItemID> ids;
        for (const ServerGenre &member : members)
            ids.push_back(member.id);
        QueryItems query{item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
                         item("genreIds", joinedIDs(ids)), item("limit", "0")};
        children.emplace_back(main, childOutcome(getCount(client, itemsPath, std::move(query), token)));
    }
    std::map<MainGenre, ChildOutcome<int64_t>> counts;
    std::vector<std::optional<ServerError>> failures;
    for (auto &[main, child] : children) {
        ChildOutcome<int64_t> outcome = co_await std::move(child);
        failures.push_back(failureOf(outcome));
        counts.emplace(main, std::move(outcome));
    }
    throwPickedError(failures);

    std::vector<Genre> result;
    for (MainGenre main : allCases<MainGenre>()) {
        const auto group = groups.find(main);
        if (group == groups.end())
            continue;
        const std::optional<ServerGenre> chosen = representative(main, group->second);
        const int64_t albumCount = std::get<0>(counts.at(main));
        if (!chosen || albumCount <= 0)
            continue;
        std::vector<ItemID> members;
        for (const ServerGenre &member : group->second)
            members.push_back(member.id);
        result.push_back(Genre::make(chosen->id, std::string(title(main)), albumCount, std::move(members)));
    }
    co_return result;
}

QCoro::Task<std::map<ItemID, int64_t>> JellyfinServer::childCounts(std::vector<ItemID> items, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    if (items.empty())
        co_return std::map<ItemID, int64_t>{};
    QueryItems query{item("userId", userID), item("ids", joinedIDs(items)), item("fields", "ChildCount"),
                     item("enableUserData", "false")};
    auto countIn = [](std::map<ItemID, int64_t> &counts, Wire::Item &&answerItem) {
        if (answerItem.childCount)
            counts.emplace(ItemID::jellyfin(answerItem.id), *answerItem.childCount); // the first value stays
    };
    co_return co_await getPage<std::map<ItemID, int64_t>>(client, itemsPath, std::move(query), std::move(countIn),
                                                          token);
}

} // namespace ostrel
