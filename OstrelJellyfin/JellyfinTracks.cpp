// Tracks to play: a scope of the library (shuffled or album by album), the pools of the home feed
// and the radio, and the recently played tracks.
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireMapping.h"

#include <algorithm>
#include <unordered_map>

namespace ostrel {

using namespace jellyfin;

// Gathers the tracks in one of two ways. A shuffled order is a single request; a sorted order
// first reads album ids, then asks for the tracks batch by batch. No error is caught here, so a
// failed batch ends the whole task and the tracks gathered before it are lost.
QCoro::Task<std::vector<Track>> JellyfinServer::scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                            CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    const QueryItems trackItems{item("userId", userID), item("includeItemTypes", "Audio"), item("recursive", "true"),
                                item("fields", "MediaSources")};
    // Both pointers are null for any other scope; no filter is then added and the whole library is
    // asked. They point into the by-value parameter, which lives as long as the coroutine, so they
    // stay valid across the co_awaits.
    const auto *genreScope = std::get_if<LibraryScope::Genre>(&scope.value);
    const auto *artistScope = std::get_if<LibraryScope::Artist>(&scope.value);

    // The server does the shuffling together with the limit, so the sample is drawn from the whole
    // scope and not from its first page.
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
    // std::get throws std::bad_variant_access for anything but Sorted, so a further kind of order
    // needs its own branch before this line.
    albumQuery.sort = std::get<LibraryPlayOrder::Sorted>(order.value)._0;
    if (genreScope)
        albumQuery.genres = genreScope->_0;
    // Here the artist selects albums by album artist, and the batches below take those albums
    // whole; the shuffled branch filters single tracks by artistIds instead.
    if (artistScope)
        albumQuery.albumArtist = artistScope->_0.rawValue;
    // The track limit also serves as the album limit: when each album gives at least one track,
    // that many albums are enough.
    albumQuery.limit = limit;
    auto idOf = [](std::vector<std::string> &ids, Wire::Item &&album) { ids.push_back(std::move(album.id)); };
    const std::vector<std::string> albumIDs = co_await getPage<std::vector<std::string>>(
        client, itemsPath, albumItemsQuery(userID, albumQuery), std::move(idOf), token);

    constexpr size_t batchSize = 8;
    std::vector<Track> gathered;
    // With 20 albums the batches start at 0, 8 and 16, and the last one holds four. A limit of
    // zero or less stops before the first track request.
    for (size_t start = 0; start < albumIDs.size(); start += batchSize) {
        if (int64_t(gathered.size()) >= limit)
            break;
        const size_t end = std::min(start + batchSize, albumIDs.size());
        // For start 8, album 10 gets position 2. emplace keeps the first position when an id
        // occurs twice, so its tracks are gathered once.
        std::unordered_map<std::string, size_t> positions; // album id -> its first position in the batch
        std::vector<ItemID> batchIDs;
        for (size_t i = start; i < end; ++i) {
            positions.emplace(albumIDs[i], i - start);
            batchIDs.push_back(ItemID::jellyfin(albumIDs[i]));
        }
        QueryItems query = trackItems;
        query.push_back(item("albumIds", joinedIDs(batchIDs)));
        // Across several albums this sort interleaves them (the first tracks of all, then the
        // second ones), hence the regrouping below.
        query.push_back(item("sortBy", "ParentIndexNumber,IndexNumber,SortName"));
        query.push_back(item("sortOrder", "Ascending"));
        std::vector<Track> tracks =
            co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
        // Group by the album's position in the batch, keeping the server's order within each album.
        std::vector<std::vector<Track>> groups(end - start);
        for (Track &track : tracks) {
            // A track without an album id, or with one outside this batch, has no group and is
            // left out.
            if (!track.albumID())
                continue;
            const auto position = positions.find(track.albumID()->rawValue);
            if (position != positions.end())
                groups[position->second].push_back(std::move(track));
        }
        for (auto &group : groups)
            for (Track &track : group)
                gathered.push_back(std::move(track));
    }
    // Batches carry no limit, so the last one may overshoot. The max matters for a limit of -1: an
    // empty list is already longer than that, and a bare cast would ask for a gigantic size.
    if (int64_t(gathered.size()) > limit)
        gathered.resize(size_t(std::max<int64_t>(limit, 0)));
    co_return gathered;
}

// One request does it all: the pool chooses the filter, the order chooses the sort. A pool that
// matches no branch is left unfiltered.
QCoro::Task<std::vector<Track>> JellyfinServer::poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                                           CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID),         item("includeItemTypes", "Audio"),
                     item("recursive", "true"),      item("fields", "MediaSources,Genres"),
                     item("enableUserData", "true"), item("limit", std::to_string(limit))};
    if (const auto *decade = std::get_if<TrackPool::DecadeCase>(&pool.value)) {
        // A start of 1990 gives "1990,1991" and so on up to "1999".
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
        // The two lists pair up by position: play count descending, then name ascending among
        // equal counts.
        query.push_back(item("sortBy", "PlayCount,SortName"));
        query.push_back(item("sortOrder", "Descending,Ascending"));
    } else {
        query.push_back(item("sortBy", "Random"));
    }
    co_return co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
}

// The IsPlayed filter keeps unplayed tracks from filling up the limit; the latest played comes
// first.
QCoro::Task<std::vector<Track>> JellyfinServer::recentlyPlayedTracks(int64_t limit, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID),         item("includeItemTypes", "Audio"),
                     item("recursive", "true"),      item("filters", "IsPlayed"),
                     item("sortBy", "DatePlayed"),   item("sortOrder", "Descending"),
                     item("enableUserData", "true"), item("limit", std::to_string(limit))};
    co_return co_await getConverted<Track>(client, itemsPath, std::move(query), &makeTrack, token);
}

} // namespace ostrel
