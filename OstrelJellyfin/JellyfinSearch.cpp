// Search: the library's search (artists, albums, tracks and playlists at once) and album search.
#include "OstrelCore/library/NameRules.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/ParallelQueries.h"

namespace ostrel {

using namespace jellyfin;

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
    auto artistsChild = childOutcome(getConverted<Artist>(client, "/Artists/AlbumArtists", shared, &makeArtist, token));
    auto albumsChild = childOutcome(getConverted<Album>(
        client, itemsPath, with(shared, {item("includeItemTypes", "MusicAlbum"), recursive}), &makeAlbum, token));
    auto tracksChild =
        childOutcome(getConverted<Track>(client, itemsPath,
                                         with(shared, {item("includeItemTypes", "Audio"), recursive,
                                                       item("fields", "MediaSources"), item("enableUserData", "true")}),
                                         &makeTrack, token));
    auto playlistsChild = childOutcome(getConverted<Playlist>(
        client, itemsPath,
        with(shared, {item("includeItemTypes", "Playlist"), recursive, item("fields", "ChildCount,DateCreated")}),
        &makePlaylist, token));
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
    co_return co_await getConverted<Album>(client, itemsPath, std::move(query), &makeAlbum, token);
}

} // namespace ostrel
