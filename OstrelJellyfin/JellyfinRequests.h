#pragma once
// The query vocabulary the Jellyfin operations share (JellyfinServer's subject files): query items,
// the shared album list query, the music views and the write rule. Internal to OstrelJellyfin.
#include "OstrelCore/library/MainGenre.h"
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelJellyfin/JellyfinClient.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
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

// The album list of one sort with the classification fields, read from its answer once for every
// caller of the request (immutable, shared): the albums that convert, in the server's order, with the
// kinds of each, and the figures of every item of the list. The soundtrack rule's title half (the
// costly one) is left to the callers that ask for soundtracks.
struct AlbumListRead {
    enum Kind : std::uint8_t { compilation = 1, soundtrackGenre = 2 };
    std::vector<Album> albums;
    std::vector<std::uint8_t> kinds; // Kind bits, one per album
    // Over every item of the list, also those that convert to no album.
    int64_t compilations = 0;
    int64_t soundtrackGenreItems = 0; // items with a soundtrack genre
    std::set<MainGenre> mainGenres;

    // Whether albums[index] is a soundtrack (isSoundtrack, by its genres or its title).
    bool isSoundtrack(std::size_t index) const;
    // The soundtracks among every item of the list.
    int64_t soundtracks() const;
};
using AlbumListReadPtr = std::shared_ptr<const AlbumListRead>;

// The album list requests in flight of one JellyfinServer, one per sort: a caller asking for a list
// that is on its way joins its request and gets the same read list instead of sending and reading its
// own (the albums page asks for every album and for the compilations among them at once, the library
// counts meanwhile). The answer is read on the worker pool. A finished list is not kept. Used on the
// thread that made it; a call from another thread sends a request of its own.
class AlbumLists {
public:
    AlbumLists();
    ~AlbumLists();
    AlbumLists(const AlbumLists &) = delete;
    AlbumLists &operator=(const AlbumLists &) = delete;

    // The album list of sort, read from a 2xx answer.
    static QCoro::Task<AlbumListReadPtr> read(std::shared_ptr<AlbumLists> lists, JellyfinClientPtr client,
                                              AlbumSort sort, CancelToken token);

    // How many album list answers were read in this process, by every AlbumLists (for diagnostics and
    // tests).
    static std::size_t readCount() noexcept;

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
