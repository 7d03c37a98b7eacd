#pragma once
// The query vocabulary the Jellyfin operations share (JellyfinServer's subject files): query items,
// the shared album list query, the music views and the write rule. Internal to OstrelJellyfin.
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelJellyfin/JellyfinClient.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::jellyfin {

inline const QByteArray itemsPath = "/Items";

inline QueryItem item(std::string name, std::string value)
{
    return QueryItem{std::move(name), std::move(value)};
}
inline QByteArray rawPathSegment(const ItemID &id)
{
    return pathSegment(id.rawValue);
}
// base, then more, in order.
QueryItems with(QueryItems base, std::initializer_list<QueryItem> more);

// The shared album list query (albums, scope tracks): userId, includeItemTypes=MusicAlbum,
// recursive, sortBy and sortOrder of the sort, fields; then genreIds, albumArtistIds and limit when set.
struct AlbumQuery {
    AlbumSort sort = AlbumSort::name;
    std::optional<std::vector<ItemID>> genres;
    std::optional<std::string> albumArtist;
    std::optional<int64_t> limit;
    bool classificationFields = false; // Genres and ProviderIds too, for the compilation and soundtrack rules
};
QueryItems albumItemsQuery(const std::string &userID, const AlbumQuery &query);

// The album list requests in flight of one JellyfinServer, one per sort: a caller asking for a list
// that is on its way joins its request instead of sending its own (the albums page asks for every
// album and for the compilations among them at once). A finished list is not kept. Used on the thread
// that made it; a call from another thread sends a request of its own.
class AlbumLists {
public:
    AlbumLists();
    ~AlbumLists();
    AlbumLists(const AlbumLists &) = delete;
    AlbumLists &operator=(const AlbumLists &) = delete;

    // The body of the album list of sort with the classification fields (a 2xx answer).
    static QCoro::Task<QByteArray> body(std::shared_ptr<AlbumLists> lists, JellyfinClientPtr client, AlbumSort sort,
                                        CancelToken token);

private:
    struct Flights;
    std::unique_ptr<Flights> m_flights;
};

// The first item of a page, converted; none when the page has no items or its first item converts
// to nothing. The items after the first are read (a malformed one fails the page) but not kept.
template <typename T>
QCoro::Task<std::optional<T>> getFirst(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query,
                                       ItemConversion<T> convert, CancelToken token)
{
    struct First {
        bool seen = false;
        std::optional<T> value;
    };
    First first = co_await getPage<First>(
        std::move(client), std::move(encodedPath), std::move(query),
        [convert](First &result, Wire::Item &&item) {
            if (!std::exchange(result.seen, true))
                result.value = convert(item);
        },
        std::move(token));
    co_return std::move(first.value);
}

// Sends a write and judges its status; the answer's body is not read. A playlist or delete write
// refused with 401 or 403 is an ordinary failure (refusalIsOther: other), not a lost sign-in; a
// favourite change passes unauthorized on.
QCoro::Task<void> sendWrite(JellyfinClientPtr client, HttpRequest request, bool refusalIsOther, CancelToken token);

} // namespace ostrel::jellyfin
