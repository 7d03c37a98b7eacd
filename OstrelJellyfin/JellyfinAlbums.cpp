// Albums: the album lists, one album with its tracks, the newest albums and the release dates.
#include "OstrelJellyfin/AlbumKinds.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/ServerDate.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/ParallelQueries.h"

namespace ostrel {

using namespace jellyfin;

QCoro::Task<std::vector<Album>> JellyfinServer::albums(AlbumSort sort, std::optional<AlbumFilter> filter,
                                                       CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    const auto kind = filter ? std::optional(filter->kind()) : std::nullopt;
    AlbumQuery albumQuery;
    albumQuery.sort = sort;
    if (kind == AlbumFilter::Kind::genre)
        albumQuery.genres = std::get<AlbumFilter::Genre>(filter->value)._0;
    albumQuery.classificationFields = kind == AlbumFilter::Kind::compilations || kind == AlbumFilter::Kind::soundtracks;
    auto keep = [kind](std::vector<Album> &albums, Wire::Item &&item) {
        const bool kept = kind == AlbumFilter::Kind::compilations  ? isCompilation(item)
                          : kind == AlbumFilter::Kind::soundtracks ? isSoundtrackItem(item)
                                                                   : true;
        if (!kept)
            return;
        if (auto album = makeAlbum(item))
            albums.push_back(std::move(*album));
    };
    co_return co_await getPage<std::vector<Album>>(client, itemsPath, albumItemsQuery(userID, albumQuery),
                                                   std::move(keep), token);
}

QCoro::Task<AlbumDetail> JellyfinServer::albumDetail(ItemID album, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    auto albumChild = childOutcome(getFirst<Album>(client, itemsPath,
                                                   {item("userId", userID), item("ids", album.rawValue),
                                                    item("fields", "DateCreated"), item("enableUserData", "true")},
                                                   &makeAlbum, token));
    auto tracksChild = childOutcome(albumTracks(album, token));
    auto albumAnswer = co_await std::move(albumChild);
    auto tracks = co_await std::move(tracksChild);
    throwPickedError({failureOf(albumAnswer), failureOf(tracks)});
    std::optional<Album> &albumValue = valueOf(albumAnswer);
    if (!albumValue)
        throw ServerError::notFound();
    co_return AlbumDetail{std::move(*albumValue), std::move(valueOf(tracks))};
}

QCoro::Task<std::vector<Track>> JellyfinServer::albumTracks(ItemID album, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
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

QCoro::Task<std::vector<Album>> JellyfinServer::recentlyAddedAlbums(int64_t limit, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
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

QCoro::Task<std::vector<Album>> JellyfinServer::albumReleaseDates(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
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

} // namespace ostrel
