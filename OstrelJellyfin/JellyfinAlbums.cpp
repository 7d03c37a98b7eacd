// Albums: the album lists, one album with its tracks, the newest albums and the release dates.
#include "OstrelCore/library/NameRules.h"
#include "OstrelJellyfin/AlbumKinds.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/ServerDate.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/async/SharedOperation.h"
#include "OstrelServer/ParallelQueries.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <unordered_map>

namespace ostrel {

using namespace jellyfin;

namespace jellyfin {

namespace {

std::atomic<std::size_t> albumListReads{0};

// An album list's answer read whole (on the worker pool).
AlbumListRead readAlbumList(const QByteArray &body)
{
    albumListReads.fetch_add(1, std::memory_order_relaxed);
    AlbumListRead read;
    // Each genre name with the soundtrack rule's genre half for it, judged once per name.
    std::unordered_map<std::string, bool> genres;
    Wire::forEachItem(
        body,
        [&](Wire::Item &&item) {
            const bool compilation = isCompilation(item);
            bool soundtrackGenre = false;
            if (item.genres)
                for (std::string &genre : *item.genres) {
                    auto [at, added] = genres.try_emplace(std::move(genre), false);
                    if (added)
                        at->second = ostrel::isSoundtrack({}, {at->first});
                    soundtrackGenre = soundtrackGenre || at->second;
                }
            // Last: the album takes the item's texts.
            std::optional<Album> album = makeAlbum(std::move(item));
            read.compilations += compilation ? 1 : 0;
            read.soundtrackGenreItems += soundtrackGenre ? 1 : 0;
            if (album) {
                read.albums.push_back(std::move(*album));
                read.kinds.push_back(std::uint8_t((compilation ? AlbumListRead::compilation : 0) |
                                                  (soundtrackGenre ? AlbumListRead::soundtrackGenre : 0)));
            }
        },
        [&](std::size_t count) {
            count = std::min(count, std::size_t(body.size()) / minimumItemBytes);
            reserveMapped(read.albums, count);
            read.kinds.reserve(count);
        });
    // A library names far fewer genres than it holds albums: each name is classified once.
    for (const auto &[genre, soundtrack] : genres)
        for (MainGenre main : classify(genre))
            read.mainGenres.insert(main);
    return read;
}

QCoro::Task<AlbumListReadPtr> fetchAlbumList(JellyfinClientPtr client, QueryItems query, CancelToken token)
{
    QByteArray body = co_await getBody(std::move(client), itemsPath, std::move(query), token);
    // A named job, not a temporary of the co_await expression (GCC 12 mishandles those).
    auto job = [body = std::move(body)]() -> AlbumListReadPtr {
        return std::make_shared<const AlbumListRead>(readAlbumList(body));
    };
    AlbumListReadPtr read = co_await runOnWorker(std::move(job), token);
    co_return read;
}

} // namespace

bool AlbumListRead::isSoundtrack(std::size_t index) const
{
    // An item without a name converts to no album, and its title half never holds.
    return (kinds[index] & soundtrackGenre) || ostrel::isSoundtrack(albums[index].title, {});
}

int64_t AlbumListRead::soundtracks() const
{
    int64_t count = soundtrackGenreItems;
    for (std::size_t index = 0; index < albums.size(); ++index)
        count += !(kinds[index] & soundtrackGenre) && ostrel::isSoundtrack(albums[index].title, {}) ? 1 : 0;
    return count;
}

struct AlbumLists::Flights {
    QThread *thread = QThread::currentThread();
    std::map<AlbumSort, SharedOperation<AlbumListReadPtr>> bySort;
};

AlbumLists::AlbumLists() : m_flights(std::make_unique<Flights>()) {}

AlbumLists::~AlbumLists() = default;

std::size_t AlbumLists::readCount() noexcept
{
    return albumListReads.load(std::memory_order_relaxed);
}

QCoro::Task<AlbumListReadPtr> AlbumLists::read(std::shared_ptr<AlbumLists> lists, JellyfinClientPtr client,
                                               AlbumSort sort, CancelToken token)
{
    AlbumQuery albumQuery;
    albumQuery.sort = sort;
    albumQuery.classificationFields = true;
    QueryItems query = albumItemsQuery(client->requireUserID(), albumQuery);
    // A caller cancelled before it asks neither starts a flight nor joins one.
    checkCancelled(token);
    if (QThread::currentThread() != lists->m_flights->thread) {
        AlbumListReadPtr own = co_await fetchAlbumList(std::move(client), std::move(query), token);
        co_return own;
    }
    SharedOperation<AlbumListReadPtr> &flight = lists->m_flights->bySort[sort];
    auto request = [client = std::move(client), query = std::move(query)](CancelToken runToken) {
        return fetchAlbumList(client, query, std::move(runToken));
    };
    AlbumListReadPtr read = co_await flight.run(std::move(request), token);
    // The list is not kept past its callers: a finished run is let go (cancel() of a run that ended
    // only drops it), so the next call asks the server again.
    if (!flight.isRunning())
        flight.cancel();
    co_return read;
}

} // namespace jellyfin

QCoro::Task<AlbumList> JellyfinServer::albums(AlbumSort sort, std::optional<AlbumFilter> filter, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::shared_ptr<AlbumLists> lists = m_albumLists;
    const std::string userID = client->requireUserID();
    const auto kind = filter ? std::optional(filter->kind()) : std::nullopt;
    if (kind == AlbumFilter::Kind::genre) {
        AlbumQuery albumQuery;
        albumQuery.sort = sort;
        albumQuery.genres = std::get<AlbumFilter::Genre>(filter->value)._0;
        QueryItems query = albumItemsQuery(userID, albumQuery);
        auto keep = [](std::vector<Album> &albums, Wire::Item &&item) {
            if (auto album = makeAlbum(item))
                albums.push_back(std::move(*album));
        };
        std::vector<Album> genreAlbums =
            co_await getPage<std::vector<Album>>(client, itemsPath, std::move(query), std::move(keep), token, true);
        co_return std::make_shared<const std::vector<Album>>(std::move(genreAlbums));
    }
    AlbumListReadPtr read = co_await AlbumLists::read(lists, client, sort, token);
    // Every album is the read list itself, shared by every caller of the request (it lives as long as
    // one of them holds it).
    if (!kind)
        co_return AlbumList(read, &read->albums);
    // A filter's albums are copied on the worker pool, where the caller also lets the shared read go
    // (the last one to do so frees it there).
    auto pick = [read = std::move(read), kind]() mutable {
        std::vector<Album> albums;
        for (std::size_t i = 0; i < read->albums.size(); ++i)
            if (kind == AlbumFilter::Kind::compilations ? bool(read->kinds[i] & AlbumListRead::compilation)
                                                        : read->isSoundtrack(i))
                albums.push_back(read->albums[i]);
        read.reset();
        return std::make_shared<const std::vector<Album>>(std::move(albums));
    };
    AlbumList albums = co_await runOnWorker(std::move(pick), token);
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
