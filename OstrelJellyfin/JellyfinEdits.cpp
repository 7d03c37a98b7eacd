// The playlist and favourite writes of JellyfinServer: one request each, the answer's body unread.
#include "OstrelJellyfin/JellyfinOperations.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/system/Log.h"

#include <nlohmann/json.hpp>

namespace ostrel::jellyfin {

namespace {

// Sends a write and judges its status. A playlist or delete write refused with 401 or 403 is an
// ordinary failure (other), not a lost sign-in; a favourite change passes unauthorized on.
QCoro::Task<void> sendWrite(JellyfinClientPtr client, HttpRequest request, bool refusalIsOther, CancelToken token)
{
    // Uses send rather than sendChecked, which would throw the status error itself and leave no
    // chance to change its kind below.
    const JellyfinAnswer answer = co_await send(std::move(client), std::move(request), std::move(token));
    if (auto error = ServerError::fromStatus(answer.status)) {
        if (refusalIsOther && error->kind() == ServerError::Kind::unauthorized)
            throw ServerError::other();
        throw *error;
    }
}

// Puts commas between the texts only: "a" and "b" give "a,b", and an empty list gives an empty
// string. Percent-encoding is left to makeURL.
std::string joined(const std::vector<std::string> &texts)
{
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        out += texts[i];
    }
    return out;
}

} // namespace

// The ids travel in the query, so the POST has no body and makeRequest states a Content-Length of
// 0.
QCoro::Task<void> addToPlaylist(JellyfinClientPtr client, ItemID playlist, std::vector<ItemID> items, CancelToken token)
{
    const std::string userID = client->requireUserID();
    // Nothing to add means no request, but the user id is checked first, so a client without one
    // fails even for an empty list.
    if (items.empty())
        co_return;
    HttpRequest request =
        client->makeRequest("POST", endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items"}),
                            {item("ids", joinedIDs(items)), item("userId", userID)}, std::nullopt, true);
    co_await sendWrite(client, std::move(request), true, token);
}

// Works on the ids of playlist entries, not of the items behind them, which is why it takes
// strings where addToPlaylist takes ItemIDs.
QCoro::Task<void> removeFromPlaylist(JellyfinClientPtr client, ItemID playlist, std::vector<std::string> entryIDs,
                                     CancelToken token)
{
    // Called only for its exception: the request carries no user id, yet a client without one must
    // stop here.
    client->requireUserID();
    if (entryIDs.empty())
        co_return;
    HttpRequest request =
        client->makeRequest("DELETE", endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items"}),
                            {item("entryIds", joined(entryIDs))}, std::nullopt, true);
    co_await sendWrite(client, std::move(request), true, token);
}

QCoro::Task<void> movePlaylistEntry(JellyfinClientPtr client, ItemID playlist, std::string entryID, int64_t newIndex,
                                    CancelToken token)
{
    client->requireUserID();
    // A negative index becomes 0, so -3 moves the entry to the front. There is no upper bound
    // here; an index past the end goes to the server as given.
    const std::string index = std::to_string(std::max<int64_t>(newIndex, 0));
    // The entry id is part of the path here and so goes through pathSegment, whereas
    // removeFromPlaylist sends its ids as a query value that makeURL encodes.
    HttpRequest request = client->makeRequest("POST",
                                              endpointPath({"Playlists", rawPathSegment(playlist).constData(), "Items",
                                                            pathSegment(entryID).constData(), "Move", index}),
                                              {}, std::nullopt, true);
    co_await sendWrite(client, std::move(request), true, token);
}

QCoro::Task<void> renamePlaylist(JellyfinClientPtr client, ItemID playlist, std::string name, CancelToken token)
{
    client->requireUserID();
    std::string body;
    try {
        // dump throws when the name is not valid UTF-8. The catch turns that into a ServerError,
        // so callers meet no JSON exception and nothing is sent.
        body = nlohmann::json{{"Name", name}}.dump();
    } catch (const nlohmann::json::exception &) {
        log::debug("jellyfin", "playlist name is not valid UTF-8; rename not sent");
        throw ServerError::other();
    }
    // The one write here with a body, for which makeRequest adds the JSON content type.
    HttpRequest request = client->makeRequest("POST", endpointPath({"Playlists", rawPathSegment(playlist).constData()}),
                                              {}, QByteArray::fromStdString(body), true);
    co_await sendWrite(client, std::move(request), true, token);
}

QCoro::Task<void> deleteItem(JellyfinClientPtr client, ItemID item, CancelToken token)
{
    client->requireUserID();
    HttpRequest request = client->makeRequest("DELETE", endpointPath({"Items", rawPathSegment(item).constData()}), {},
                                              std::nullopt, true);
    co_await sendWrite(client, std::move(request), true, token);
}

// Setting and clearing share one address and differ only in the method: POST marks the item,
// DELETE removes the mark. The other writes here pass true for refusalIsOther; this one passes
// false.
QCoro::Task<void> setFavourite(JellyfinClientPtr client, ItemID itemID, bool favourite, CancelToken token)
{
    const std::string userID = client->requireUserID();
    HttpRequest request = client->makeRequest(favourite ? "POST" : "DELETE",
                                              endpointPath({"UserFavoriteItems", rawPathSegment(itemID).constData()}),
                                              {item("userId", userID)}, std::nullopt, true);
    co_await sendWrite(client, std::move(request), false, token);
}

} // namespace ostrel::jellyfin
