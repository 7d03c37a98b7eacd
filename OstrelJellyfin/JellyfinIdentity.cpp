// Server identity: the server's name and id, and the play-on key kept in the user's display
// preferences "ostrel-player".
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/system/Log.h"

#include <nlohmann/json.hpp>

namespace ostrel {

using namespace jellyfin;

namespace {

using Document = nlohmann::ordered_json; // members keep their order and JSON types on the way back

// Read and written through this one path, always together with preferencesQuery, so that the POST
// replaces the document the GET returned.
const QByteArray preferencesPath = "/DisplayPreferences/ostrel-player";
constexpr const char *customPrefsKey = "CustomPrefs";
constexpr const char *playerKeyKey = "ostrelPlayerKey";

// The client value is part of what selects the document. Changing it would leave keys stored under
// the present value unfound.
QueryItems preferencesQuery(const std::string &userID)
{
    return {item("userId", userID), item("client", "Ostrel")};
}

QCoro::Task<Document> displayPreferences(JellyfinClientPtr client, CancelToken token)
{
    const std::string userID = client->requireUserID();
    const QByteArray body = co_await getBody(client, preferencesPath, preferencesQuery(userID), token);
    // With exceptions switched off, broken JSON yields a discarded value, which is not an object
    // either. The one test below thus covers malformed text as well as arrays, strings and null.
    Document document = Document::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!document.is_object()) {
        log::debug("jellyfin", "display preferences are not a JSON object");
        throw ServerError::other();
    }
    co_return document;
}

// A missing or wrongly typed member at either level counts as no key, not as an error.
std::optional<SharedPlayerKey> keyIn(const Document &document)
{
    const auto prefs = document.find(customPrefsKey);
    if (prefs == document.end() || !prefs->is_object())
        return std::nullopt;
    const auto stored = prefs->find(playerKeyKey);
    if (stored == prefs->end() || !stored->is_string())
        return std::nullopt;
    // get_ref throws on another JSON type, so the is_string test above must come first.
    return SharedPlayerKey::fromBase64(stored->get_ref<const std::string &>());
}

QCoro::Task<std::optional<SharedPlayerKey>> storedKey(JellyfinClientPtr client, CancelToken token)
{
    const Document document = co_await displayPreferences(client, token);
    co_return keyIn(document);
}

} // namespace

QCoro::Task<std::optional<std::string>> JellyfinServer::serverName(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const Wire::PublicInfo info = co_await getPublicInfo(client, std::move(token));
    co_return presentText(info.serverName);
}

QCoro::Task<std::optional<std::string>> JellyfinServer::serverID(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const Wire::PublicInfo info = co_await getPublicInfo(client, std::move(token));
    co_return presentText(info.id);
}

// Not a coroutine itself: it hands on the task of storedKey, which holds its own client pointer as
// a parameter.
QCoro::Task<std::optional<SharedPlayerKey>> JellyfinServer::remotePlayerKey(CancelToken token)
{
    return storedKey(m_client, std::move(token));
}

// Reads the whole document, changes one member and posts everything back, so the user's other
// preferences survive. A key already there is replaced without being looked at.
QCoro::Task<SharedPlayerKey> JellyfinServer::storeRemotePlayerKey(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    Document document = co_await displayPreferences(client, token);
    Document prefs = Document::object();
    // Keeps the other custom preferences. If the member is missing or not an object, the empty
    // object above takes its place.
    if (const auto found = document.find(customPrefsKey); found != document.end() && found->is_object())
        prefs = *found;
    prefs[playerKeyKey] = SharedPlayerKey::random().base64();
    document[customPrefsKey] = std::move(prefs);
    std::string body;
    // dump throws on strings that are not valid UTF-8. Callers get a ServerError instead of an
    // exception of the JSON library.
    try {
        body = document.dump();
    } catch (const nlohmann::json::exception &) {
        throw ServerError::other();
    }
    HttpRequest request =
        client->makeRequest("POST", preferencesPath, preferencesQuery(userID), QByteArray::fromStdString(body), true);
    co_await sendChecked(client, std::move(request), token);
    // Whatever the server holds after the write is the key (the last writer wins).
    std::optional<SharedPlayerKey> held = co_await storedKey(client, token);
    // The key returned is the one read back, so a write that was accepted but not kept ends as an
    // error here.
    if (!held) {
        log::debug("jellyfin", "the server did not keep the play-on key");
        throw ServerError::other();
    }
    co_return std::move(*held);
}

} // namespace ostrel
