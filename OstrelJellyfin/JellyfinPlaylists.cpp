// Playlists: the user's playlists and their entries, and every playlist edit (create, add, remove,
// move, rename, delete). The edits never read the answer's body. Each sends one request, except that
// adding or removing many items sends the ids in batches, one request after another in list order:
// the ids travel in the query, and a server refuses a request line past about 8 KB (414). The first
// failing batch stops the rest and is the edit's error; the batches before it stay done.
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/system/Log.h"

#include <nlohmann/json.hpp>

namespace ostrel {

using namespace jellyfin;

namespace {

// The ids joined with commas, in batches of at most maxIDListChars characters each (an id longer than
// that goes alone). Percent-encoded, a batch stays under three times its length, which leaves room in
// the server's 8 KB for the path and the other parameters.
constexpr size_t maxIDListChars = 2000;

// Fills each batch greedily and keeps the order and any duplicates of ids; an empty list gives no
// batch, so its callers send nothing. With ids of 32 characters, 60 of them take 60 * 32 + 59 =
// 1979 characters; the 61st would make 2012, so it opens a second batch.
std::vector<std::string> idBatches(const std::vector<std::string> &ids)
{
    std::vector<std::string> batches;
    std::string batch;
    for (const std::string &id : ids) {
        // The 1 counts the comma. The check for an empty batch lets an id longer than the limit
        // start a batch of its own without an empty one being pushed before it.
        if (!batch.empty() && batch.size() + 1 + id.size() > maxIDListChars) {
            batches.push_back(std::move(batch));
            // A moved-from string has no guaranteed content, so it is emptied before the next id
            // is appended.
            batch.clear();
        }
        if (!batch.empty())
            batch += ',';
        batch += id;
    }
    // The batch still open when the ids run out has not been pushed by the loop.
    if (!batch.empty())
        batches.push_back(std::move(batch));
    return batches;
}

} // namespace

QCoro::Task<std::vector<Playlist>> JellyfinServer::playlists(CancelToken token)
{
    // The coroutine keeps its own reference to the client, so the request does not depend on this
    // server object once it is suspended. The other operations here do the same.
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    QueryItems query{item("includeItemTypes", "Playlist"), item("recursive", "true"),
                     item("fields", "ChildCount,DateCreated"), item("sortBy", "SortName"),
                     item("sortOrder", "Ascending")};
    // The pointers from constData() point into temporaries that live until the end of this
    // statement, so they must not be kept beyond it.
    const QByteArray path = endpointPath({"Users", pathSegment(userID).constData(), "Items"});
    co_return co_await getConverted<Playlist>(client, path, std::move(query), &makePlaylist, token);
}

QCoro::Task<std::vector<PlaylistEntry>> JellyfinServer::playlistEntries(ItemID playlist, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    QueryItems query{item("userId", userID), item("fields", "MediaSources,Genres"), item("enableUserData", "true")};
    const QByteArray path = endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items"});
    co_return co_await getConverted<PlaylistEntry>(client, path, std::move(query), &makePlaylistEntry, token);
}

// The track ids travel in the JSON body, not in the query, so a long list needs no batches here.
// Only the new playlist's id comes from the answer; name, count and duration are filled in from
// the arguments, which saves a second request.
QCoro::Task<Playlist> JellyfinServer::createPlaylist(std::string name, std::vector<Track> tracks, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    Wire::CreatePlaylist body;
    body.name = name;
    body.userId = userID;
    body.mediaType = "Audio";
    double duration = 0;
    for (const Track &track : tracks) {
        body.ids.push_back(track.id().rawValue);
        // A track of unknown length adds nothing, so the sum can fall short: 200 s, unknown and
        // 180 s give 380 s.
        if (track.duration())
            duration += *track.duration();
    }
    std::string json;
    // A body that cannot be encoded fails as a ServerError, like a failed request, and nothing is
    // sent.
    try {
        json = Wire::encode(body);
    } catch (const std::exception &error) {
        log::debug("jellyfin", std::string("new playlist not written: ") + error.what());
        throw ServerError::other();
    }
    HttpRequest request = client->makeRequest("POST", "/Playlists", {}, QByteArray::fromStdString(json), true);
    const QByteArray answer = co_await sendChecked(client, std::move(request), std::move(token));
    const Wire::PlaylistCreated created = Wire::decodePlaylistCreated(answer);

    Playlist playlist;
    playlist.id = ItemID::jellyfin(created.id);
    playlist.name = std::move(name);
    playlist.trackCount = static_cast<int64_t>(tracks.size());
    // Without a single known length the duration stays unset, since 0 would read as a real length.
    if (duration > 0)
        playlist.duration = duration;
    co_return playlist;
}

// An empty list succeeds without a request. After a failure, a caller that repeats the whole list
// sends the batches already done again.
QCoro::Task<void> JellyfinServer::addToPlaylist(ItemID playlist, std::vector<ItemID> items, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    std::vector<std::string> raw;
    raw.reserve(items.size());
    for (const ItemID &id : items)
        raw.push_back(id.rawValue);
    const QByteArray path = endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items"});
    // The vector of batches lives until the loop ends, also across the co_await, so the reference
    // to batch stays valid.
    for (const std::string &batch : idBatches(raw)) {
        HttpRequest request =
            client->makeRequest("POST", path, {item("ids", batch), item("userId", userID)}, std::nullopt, true);
        // The token is copied, not moved, because the next batch needs it too. Awaiting each write
        // before the next is what keeps the list order.
        co_await sendWrite(client, std::move(request), true, token);
    }
}

// Expects the ids of playlist entries, sent as entryIds, where addToPlaylist sends item ids as
// ids.
QCoro::Task<void> JellyfinServer::removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                                     CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    // The result is unused because this request carries no userId; the call comes first so that
    // anything it throws ends the edit before a request goes out.
    client->requireUserID();
    const QByteArray path = endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items"});
    for (const std::string &batch : idBatches(entryIDs)) {
        HttpRequest request = client->makeRequest("DELETE", path, {item("entryIds", batch)}, std::nullopt, true);
        co_await sendWrite(client, std::move(request), true, token);
    }
}

QCoro::Task<void> JellyfinServer::movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                                    CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    client->requireUserID();
    // A negative index means the front: -1 becomes "0" in the path. The upper end is not checked
    // here, as the length of the playlist is not known.
    const std::string index = std::to_string(std::max<int64_t>(newIndex, 0));
    HttpRequest request = client->makeRequest("POST",
                                              endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items",
                                                            pathSegment(entryID).constData(), "Move", index}),
                                              {}, std::nullopt, true);
    co_await sendWrite(client, std::move(request), true, token);
}

QCoro::Task<void> JellyfinServer::renamePlaylist(ItemID playlist, std::string name, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    client->requireUserID();
    std::string body;
    try {
        // The double braces make an object, {"Name": "..."}; with single braces the library would
        // build an array of two strings. dump() throws on invalid UTF-8, which is what the handler
        // below turns into a ServerError.
        body = nlohmann::json{{"Name", name}}.dump();
    } catch (const nlohmann::json::exception &) {
        log::debug("jellyfin", "playlist name is not valid UTF-8; rename not sent");
        throw ServerError::other();
    }
    HttpRequest request = client->makeRequest("POST", endpointPath({"Playlists", rawPathSegment(playlist).constData()}),
                                              {}, QByteArray::fromStdString(body), true);
    co_await sendWrite(client, std::move(request), true, token);
}

// Uses the general item path and does not check that the id belongs to a playlist, so the caller
// must pass the id of what is really to be deleted.
QCoro::Task<void> JellyfinServer::deleteItem(ItemID itemID, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    client->requireUserID();
    HttpRequest request = client->makeRequest("DELETE", endpointPath({"Items", rawPathSegment(itemID).constData()}), {},
                                              std::nullopt, true);
    co_await sendWrite(client, std::move(request), true, token);
}

} // namespace ostrel
