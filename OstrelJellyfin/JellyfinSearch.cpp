// Search: the library's search (artists, albums, tracks and playlists at once) and album search.
#include "OstrelCore/library/NameRules.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/ParallelQueries.h"

#include <algorithm>

namespace ostrel {

using namespace jellyfin;

namespace {

// getConverted keeping at most limit values: a server that sends more than it was asked for costs
// the reading of its answer, not memory for every item.
template <typename T>
QCoro::Task<std::vector<T>> getMatches(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query,
                                       ItemConversion<T> convert, int64_t limit, CancelToken token)
{
    const size_t kept = size_t(std::max<int64_t>(limit, 0));
    return getPage<std::vector<T>>(
        std::move(client), std::move(encodedPath), std::move(query),
        [convert, kept](std::vector<T> &values, Wire::Item &&item) {
            if (values.size() < kept)
                if (auto value = convert(item))
                    values.push_back(std::move(*value));
        },
        std::move(token));
}

} // namespace

QCoro::Task<SearchResults> JellyfinServer::search(std::string query, int64_t limit, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    if (trimmedWhitespace(query).empty()) // blanks of any script and tabs; a line break is text
        co_return SearchResults{};
    // The search text goes out as typed, untrimmed. The artists request carries no "recursive", the
    // others carry it after their item type.
    const QueryItems shared{item("userId", userID), item("searchTerm", query), item("limit", std::to_string(limit))};
    const QueryItem recursive = item("recursive", "true");
    auto artistsChild =
        childOutcome(getMatches<Artist>(client, "/Artists/AlbumArtists", shared, &makeArtist, limit, token));
    auto albumsChild = childOutcome(getMatches<Album>(client, itemsPath,
                                                      with(shared, {item("includeItemTypes", "MusicAlbum"), recursive}),
                                                      &makeAlbum, limit, token));
    auto tracksChild =
        childOutcome(getMatches<Track>(client, itemsPath,
                                       with(shared, {item("includeItemTypes", "Audio"), recursive,
                                                     item("fields", "MediaSources"), item("enableUserData", "true")}),
                                       &makeTrack, limit, token));
    auto playlistsChild = childOutcome(getMatches<Playlist>(
        client, itemsPath,
        with(shared, {item("includeItemTypes", "Playlist"), recursive, item("fields", "ChildCount,DateCreated")}),
        &makePlaylist, limit, token));
    auto artists = co_await std::move(artistsChild);
    auto albums = co_await std::move(albumsChild);
    auto tracks = co_await std::move(tracksChild);
    auto playlistList = co_await std::move(playlistsChild);
    throwPickedError({failureOf(artists), failureOf(albums), failureOf(tracks), failureOf(playlistList)});
    co_return SearchResults{std::move(valueOf(artists)), std::move(valueOf(albums)), std::move(valueOf(tracks)),
                            std::move(valueOf(playlistList))};
}

QCoro::Task<std::vector<Album>> JellyfinServer::searchAlbums(std::string text, int64_t limit, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID), item("searchTerm", text), item("includeItemTypes", "MusicAlbum"),
                     item("recursive", "true"), item("limit", std::to_string(limit))};
    co_return co_await getMatches<Album>(client, itemsPath, std::move(query), &makeAlbum, limit, token);
}

} // namespace ostrel
