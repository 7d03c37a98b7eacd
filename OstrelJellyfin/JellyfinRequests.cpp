/*
 * Turns typed album queries into query items and judges the status of write requests. An album
 * query's sort is first mapped to a pair of server sort strings, then the fixed items are written,
 * and the optional filters follow only when set. Writes go through one function that throws on a
 * failing status.
 */
#include "OstrelJellyfin/JellyfinRequests.h"

#include "OstrelJellyfin/WireMapping.h"

namespace ostrel::jellyfin {

namespace {

struct SortItems {
    const char *sortBy;
    const char *sortOrder;
};

// Keys and directions pair up by position: year sorts newest first, and albums of the same year
// then go by name.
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

} // namespace

QueryItems with(QueryItems base, std::initializer_list<QueryItem> more)
{
    // base is the function's own copy, so a caller can extend one shared list several times.
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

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

QCoro::Task<void> sendWrite(JellyfinClientPtr client, HttpRequest request, bool refusalIsOther, CancelToken token)
{
    const JellyfinAnswer answer = co_await send(std::move(client), std::move(request), std::move(token));
    if (auto error = ServerError::fromStatus(answer.status)) {
        // With refusalIsOther set, a 403 is thrown as other; without it, the unauthorized error
        // goes on unchanged.
        if (refusalIsOther && error->kind() == ServerError::Kind::unauthorized)
            throw ServerError::other();
        throw *error;
    }
}

} // namespace ostrel::jellyfin
