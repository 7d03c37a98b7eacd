// Albums: the album lists, one album with its tracks, the newest albums and the release dates.
#include "OstrelJellyfin/AlbumKinds.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/ServerDate.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/async/SharedOperation.h"
#include "OstrelServer/ParallelQueries.h"

#include <QThread>

#include <map>

namespace ostrel {

using namespace jellyfin;

namespace jellyfin {

struct AlbumLists::Flights {
    QThread *thread = QThread::currentThread();
    std::map<AlbumSort, SharedOperation<QByteArray>> bySort;
};

AlbumLists::AlbumLists() : m_flights(std::make_unique<Flights>()) {}

AlbumLists::~AlbumLists() = default;

QCoro::Task<QByteArray> AlbumLists::body(std::shared_ptr<AlbumLists> lists, JellyfinClientPtr client, AlbumSort sort,
                                         CancelToken token)
{
    AlbumQuery albumQuery;
    albumQuery.sort = sort;
    albumQuery.classificationFields = true;
    QueryItems query = albumItemsQuery(client->requireUserID(), albumQuery);
    // A caller cancelled before it asks neither starts a flight nor joins one.
    checkCancelled(token);
    if (QThread::currentThread() != lists->m_flights->thread) {
        QByteArray own = co_await getBody(std::move(client), itemsPath, std::move(query), token);
        co_return own;
    }
    SharedOperation<QByteArray> &flight = lists->m_flights->bySort[sort];
    auto request = [client = std::move(client), query = std::move(query)](CancelToken runToken) {
        return getBody(client, itemsPath, query, std::move(runToken));
    };
    QByteArray body = co_await flight.run(std::move(request), token);
    // The list is not kept past its callers: a finished run is let go (cancel() of a run that ended
    // only drops it), so the next call asks the server again.
    if (!flight.isRunning())
        flight.cancel();
    co_return body;
}

} // namespace jellyfin

QCoro::Task<std::vector<Album>> JellyfinServer::albums(AlbumSort sort, std::optional<AlbumFilter> filter,
                                                       CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::shared_ptr<AlbumLists> lists = m_albumLists;
    const std::string userID = client->requireUserID();
    const auto kind = filter ? std::optional(filter->kind()) : std::nullopt;
    auto keep = [kind](std::vector<Album> &albums, Wire::Item &&item) {
        const bool kept = kind == AlbumFilter::Kind::compilations  ? isCompilation(item)
                          : kind == AlbumFilter::Kind::soundtracks ? isSoundtrackItem(item)
                                                                   : true;
        if (!kept)
            return;
        if (auto album = makeAlbum(item))
            albums.push_back(std::move(*album));
    };
    if (kind == AlbumFilter::Kind::genre) {
        AlbumQuery albumQuery;
        albumQuery.sort = sort;
        albumQuery.genres = std::get<AlbumFilter::Genre>(filter->value)._0;
        QueryItems query = albumItemsQuery(userID, albumQuery);
        std::vector<Album> genreAlbums =
            co_await getPage<std::vector<Album>>(client, itemsPath, std::move(query), std::move(keep), token, true);
        co_return genreAlbums;
    }
    QByteArray body = co_await AlbumLists::body(lists, client, sort, token);
    const bool keepsEvery = !kind;
    std::vector<Album> albums =
        co_await readPage<std::vector<Album>>(std::move(body), std::move(keep), keepsEvery, token);
    co_return albums;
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
