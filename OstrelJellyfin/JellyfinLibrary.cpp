// The library reads of JellyfinServer that send one request, or several one after another.
#include "OstrelJellyfin/AlbumKinds.h"
#include "OstrelJellyfin/JellyfinOperations.h"
#include "OstrelJellyfin/ServerDate.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/async/RunOnWorker.h"

#include <algorithm>
#include <unordered_map>

namespace ostrel::jellyfin {

namespace {

const QByteArray itemsPath = "/Items";

struct SortItems {
    const char *sortBy;
    const char *sortOrder;
};

SortItems albumSortItems(AlbumSort sort)
{
    switch (sort) {
    case AlbumSort::name:
        return {"SortName", "Ascending"};
    case AlbumSort::artist:
        return {"AlbumArtist,SortName", "Ascending,Ascending"};
    case AlbumSort::year:
        return {"ProductionYear,SortName", "Descending,Ascending"};
    case AlbumSort::dateAdded:
        return {"DateCreated,SortName", "Descending,Ascending"};
    }
    return {"SortName", "Ascending"};
}

// The shared album list query (albums, scope tracks).
struct AlbumQuery {
    AlbumSort sort = AlbumSort::name;
    std::optional<std::vector<ItemID>> genres;
    std::optional<std::string> albumArtist;
    std::optional<int64_t> limit;
    bool classificationFields = false;
};

QueryItems albumItemsQuery(const std::string &userID, const AlbumQuery &query)
{
    const SortItems sort = albumSortItems(query.sort);
    QueryItems items{item("userId", userID),
                     item("includeItemTypes", "MusicAlbum"),
                     item("recursive", "true"),
                     item("sortBy", sort.sortBy),
                     item("sortOrder", sort.sortOrder),
                     item("fields", query.classificationFields ? "DateCreated,SortName,Genres,ProviderIds"
                                                               : "DateCreated,SortName")};
    if (query.genres)
        items.push_back(item("genreIds", joinedIDs(*query.genres)));
    if (query.albumArtist)
        items.push_back(item("albumArtistIds", *query.albumArtist));
    if (query.limit)
        items.push_back(item("limit", std::to_string(*query.limit)));
    return items;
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
    QByteArray body = co_await getBody(client, itemsPath, std::move(query), token);
    // A named job, not a temporary of the co_await expression (GCC 12 mishandles those).
    auto job = [body = std::move(body)] {
        FolderContents contents;
        Wire::forEachItem(body, [&](Wire::Item &&item) {
            if (item.type && *item.type == "Audio") {
                if (auto track = makeTrack(item))
                    contents.tracks.push_back(std::move(*track));
            } else if (item.isFolder.value_or(false)) {
                if (auto folder = makeMusicFolder(item))
                    contents.folders.push_back(std::move(*folder));
            }
        });
        return contents;
    };
    co_return co_await decodeOnWorker(std::move(job), token);
}

} // namespace

QCoro::Task<std::vector<Artist>> albumArtists(JellyfinClientPtr client, std::optional<std::vector<ItemID>> genres,
                                              CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID), item("sortBy", "SortName"), item("sortOrder", "Ascending"),
                     item("fields", "Genres,ItemCounts,SortName")};
    if (genres)
        query.push_back(item("genreIds", joinedIDs(*genres)));
    co_return co_await getConverted<Artist>(client, "/Artists/AlbumArtists", std::move(query), &makeArtist, token);
}

QCoro::Task<std::vector<Album>> albums(JellyfinClientPtr client, AlbumSort sort, std::optional<AlbumFilter> filter,
                                       CancelToken token)
{
    const std::string userID = client->requireUserID();
    const auto kind = filter ? std::optional(filter->kind()) : std::nullopt;
    AlbumQuery albumQuery;
    albumQuery.sort = sort;
    if (kind == AlbumFilter::Kind::genre)
        albumQuery.genres = std::get<AlbumFilter::Genre>(filter->value)._0;
    albumQuery.classificationFields = kind == AlbumFilter::Kind::compilations || kind == AlbumFilter::Kind::soundtracks;
    QByteArray body = co_await getBody(client, itemsPath, albumItemsQuery(userID, albumQuery), token);
    // A named job, not a temporary of the co_await expression (GCC 12 mishandles those).
    auto job = [body = std::move(body), kind] {
        std::vector<Album> albums;
        Wire::forEachItem(body, [&](Wire::Item &&item) {
            const bool kept = kind == AlbumFilter::Kind::compilations  ? isCompilation(item)
                              : kind == AlbumFilter::Kind::soundtracks ? isSoundtrackItem(item)
                                                                       : true;
            if (!kept)
                return;
            if (auto album = makeAlbum(item))
                albums.push_back(std::move(*album));
        });
        return albums;
    };
    co_return co_await decodeOnWorker(std::move(job), token);
}

QCoro::Task<std::vector<Wire::Item>> musicViews(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID)};
    Wire::Items views = co_await getItems(client, "/UserViews", std::move(query), token);
    std::vector<Wire::Item> music;
    for (Wire::Item &view : views.items)
        if (view.collectionType && *view.collectionType == "music")
            music.push_back(std::move(view));
    co_return music;
}

QCoro::Task<FolderContents> folderContents(JellyfinClientPtr client, std::optional<ItemID> folder, CancelToken token)
{
    client->requireUserID();
    if (folder)
        co_return co_await folderItems(client, folder->rawValue, token);
    std::vector<Wire::Item> views = co_await musicViews(client, token);
    if (views.size() == 1)
        co_return co_await folderItems(client, views.front().id, token);
    FolderContents libraries;
    for (const Wire::Item &view : views)
        if (auto folderValue = makeMusicFolder(view))
            libraries.folders.push_back(std::move(*folderValue));
    co_return libraries;
}

QCoro::Task<std::vector<Track>> albumTracks(JellyfinClientPtr client, ItemID album, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID),
                     item("parentId", album.rawValue),
                     item("includeItemTypes", "Audio"),
                     item("sortBy", "ParentIndexNumber,IndexNumber,SortName"),
                     item("sortOrder", "Ascending"),
                     item("fields", "MediaSources,Genres"),
                     item("enableUserData", "true")};
    co_return co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
}

QCoro::Task<std::vector<Album>> searchAlbums(JellyfinClientPtr client, std::string text, int64_t limit,
                                             CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID), item("searchTerm", text), item("includeItemTypes", "MusicAlbum"),
                     item("recursive", "true"), item("limit", std::to_string(limit))};
    co_return co_await getConverted<Album>(client, itemsPath, std::move(query), &makeAlbum, token);
}

QCoro::Task<std::vector<Playlist>> playlists(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("includeItemTypes", "Playlist"), item("recursive", "true"),
                     item("fields", "ChildCount,DateCreated"), item("sortBy", "SortName"),
                     item("sortOrder", "Ascending")};
    const QByteArray path = endpointPath({"Users", pathSegment(userID).constData(), "Items"});
    co_return co_await getConverted<Playlist>(client, path, std::move(query), &makePlaylist, token);
}

QCoro::Task<std::vector<PlaylistEntry>> playlistEntries(JellyfinClientPtr client, ItemID playlist, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID), item("fields", "MediaSources,Genres"), item("enableUserData", "true")};
    const QByteArray path = endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items"});
    co_return co_await getConverted<PlaylistEntry>(client, path, std::move(query), &makePlaylistEntry, token);
}

QCoro::Task<std::vector<Track>> scopeTracks(JellyfinClientPtr client, LibraryScope scope, LibraryPlayOrder order,
                                            int64_t limit, CancelToken token)
{
    const std::string userID = client->requireUserID();
    const QueryItems trackItems{item("userId", userID), item("includeItemTypes", "Audio"), item("recursive", "true"),
                                item("fields", "MediaSources")};
    const auto *genreScope = std::get_if<LibraryScope::Genre>(&scope.value);
    const auto *artistScope = std::get_if<LibraryScope::Artist>(&scope.value);

    if (order.kind() == LibraryPlayOrder::Kind::shuffled) {
        QueryItems query = trackItems;
        if (genreScope)
            query.push_back(item("genreIds", joinedIDs(genreScope->_0)));
        if (artistScope)
            query.push_back(item("artistIds", artistScope->_0.rawValue));
        query.push_back(item("sortBy", "Random"));
        query.push_back(item("limit", std::to_string(limit)));
        co_return co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
    }

    // Album by album: the scope's albums in the sort, then their tracks in batches of eight albums,
    // one batch after another, until enough tracks are gathered.
    AlbumQuery albumQuery;
    albumQuery.sort = std::get<LibraryPlayOrder::Sorted>(order.value)._0;
    if (genreScope)
        albumQuery.genres = genreScope->_0;
    if (artistScope)
        albumQuery.albumArtist = artistScope->_0.rawValue;
    albumQuery.limit = limit;
    const Wire::Items albumList = co_await getItems(client, itemsPath, albumItemsQuery(userID, albumQuery), token);

    constexpr size_t batchSize = 8;
    std::vector<Track> gathered;
    for (size_t start = 0; start < albumList.items.size(); start += batchSize) {
        if (int64_t(gathered.size()) >= limit)
            break;
        const size_t end = std::min(start + batchSize, albumList.items.size());
        std::unordered_map<std::string, size_t> positions; // album id -> its first position in the batch
        std::vector<ItemID> batchIDs;
        for (size_t i = start; i < end; ++i) {
            positions.emplace(albumList.items[i].id, i - start);
            batchIDs.push_back(ItemID::jellyfin(albumList.items[i].id));
        }
        QueryItems query = trackItems;
        query.push_back(item("albumIds", joinedIDs(batchIDs)));
        query.push_back(item("sortBy", "ParentIndexNumber,IndexNumber,SortName"));
        query.push_back(item("sortOrder", "Ascending"));
        std::vector<Track> tracks =
            co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
        // Group by the album's position in the batch, keeping the server's order within each album.
        std::vector<std::vector<Track>> groups(end - start);
        for (Track &track : tracks) {
            if (!track.albumID)
                continue;
            const auto position = positions.find(track.albumID->rawValue);
            if (position != positions.end())
                groups[position->second].push_back(std::move(track));
        }
        for (auto &group : groups)
            for (Track &track : group)
                gathered.push_back(std::move(track));
    }
    if (int64_t(gathered.size()) > limit)
        gathered.resize(size_t(std::max<int64_t>(limit, 0)));
    co_return gathered;
}

QCoro::Task<std::vector<Track>> poolTracks(JellyfinClientPtr client, TrackPool pool, PoolOrder order, int64_t limit,
                                           CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID),         item("includeItemTypes", "Audio"),
                     item("recursive", "true"),      item("fields", "MediaSources,Genres"),
                     item("enableUserData", "true"), item("limit", std::to_string(limit))};
    if (const auto *decade = std::get_if<TrackPool::DecadeCase>(&pool.value)) {
        std::string years;
        for (int64_t offset = 0; offset < 10; ++offset) {
            if (offset > 0)
                years += ',';
            years += std::to_string(decade->_0.start + offset);
        }
        query.push_back(item("years", years));
    } else if (const auto *artist = std::get_if<TrackPool::Artist>(&pool.value)) {
        query.push_back(item("artistIds", artist->_0.rawValue));
    } else if (pool.kind() == TrackPool::Kind::favourites) {
        query.push_back(item("isFavorite", "true"));
    }
    if (order == PoolOrder::mostPlayed) {
        query.push_back(item("sortBy", "PlayCount,SortName"));
        query.push_back(item("sortOrder", "Descending,Ascending"));
    } else {
        query.push_back(item("sortBy", "Random"));
    }
    co_return co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
}

QCoro::Task<std::vector<Album>> recentlyAddedAlbums(JellyfinClientPtr client, int64_t limit, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID),
                     item("includeItemTypes", "MusicAlbum"),
                     item("recursive", "true"),
                     item("sortBy", "DateCreated,SortName"),
                     item("sortOrder", "Descending,Ascending"),
                     item("fields", "DateCreated,SortName"),
                     item("limit", std::to_string(limit))};
    co_return co_await getConverted<Album>(client, itemsPath, std::move(query), &makeAlbum, token);
}

QCoro::Task<std::vector<Album>> albumReleaseDates(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    constexpr ItemConversion<Album> withReleaseDate = [](const Wire::Item &item) -> std::optional<Album> {
        auto album = makeAlbum(item);
        if (album)
            album->releaseDate = parseServerDate(item.premiereDate);
        return album;
    };
    QueryItems query{item("userId", userID), item("includeItemTypes", "MusicAlbum"), item("recursive", "true"),
                     item("fields", "PremiereDate"), item("enableUserData", "false")};
    co_return co_await getConverted<Album>(client, itemsPath, std::move(query), withReleaseDate, token);
}

QCoro::Task<std::vector<Track>> recentlyPlayedTracks(JellyfinClientPtr client, int64_t limit, CancelToken token)
{
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID),         item("includeItemTypes", "Audio"),
                     item("recursive", "true"),      item("filters", "IsPlayed"),
                     item("sortBy", "DatePlayed"),   item("sortOrder", "Descending"),
                     item("enableUserData", "true"), item("limit", std::to_string(limit))};
    co_return co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
}

QCoro::Task<std::map<ItemID, int64_t>> childCounts(JellyfinClientPtr client, std::vector<ItemID> items,
                                                   CancelToken token)
{
    const std::string userID = client->requireUserID();
    std::map<ItemID, int64_t> counts;
    if (items.empty())
        co_return counts;
    QueryItems query{item("userId", userID), item("ids", joinedIDs(items)), item("fields", "ChildCount"),
                     item("enableUserData", "false")};
    const Wire::Items answer = co_await getItems(client, itemsPath, std::move(query), token);
    for (const Wire::Item &answerItem : answer.items)
        if (answerItem.childCount)
            counts.emplace(ItemID::jellyfin(answerItem.id), *answerItem.childCount); // the first value stays
    co_return counts;
}

QCoro::Task<std::optional<std::string>> serverName(JellyfinClientPtr client, CancelToken token)
{
    const Wire::PublicInfo info = co_await getPublicInfo(std::move(client), std::move(token));
    co_return presentText(info.serverName);
}

} // namespace ostrel::jellyfin
