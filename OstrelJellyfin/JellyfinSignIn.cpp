// Sign-in: the operations of AccountService. They run on a client made from the
// typed address alone; only sign-out sends a token.
#include "OstrelCore/values/ServerVersion.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/system/Log.h"

#include <nlohmann/json.hpp>

namespace ostrel {

using namespace jellyfin;

namespace {

// The status rule of the two authentication answers: 400 unauthorized, 403 refused, else as usual.
std::optional<ServerError> signInError(int status)
{
    if (status == 400)
        return ServerError::unauthorized();
    if (status == 403)
        return ServerError::refused();
    return ServerError::fromStatus(status);
}

// Quick Connect answers 401 or 403 when it is switched off: that is notFound.
std::optional<ServerError> quickConnectError(int status)
{
    auto error = ServerError::fromStatus(status);
    if (error && error->kind() == ServerError::Kind::unauthorized)
        return ServerError::notFound();
    return error;
}

// A JSON object of string members; none when a text is not valid UTF-8 (the request then goes out
// without a body, and the server's answer decides).
std::optional<QByteArray> stringObject(std::initializer_list<std::pair<const char *, const std::string *>> members)
{
    try {
        nlohmann::json object = nlohmann::json::object();
        for (const auto &[name, value] : members)
            object[name] = *value;
        return QByteArray::fromStdString(object.dump());
    } catch (const nlohmann::json::exception &) {
        log::debug("jellyfin", "sign-in body could not be encoded");
        return std::nullopt;
    }
}

// The account from a sign-in answer. A token that could not be sent back in a header is refused.
Account accountFrom(const JellyfinClient &client, const QByteArray &body)
{
    Wire::AuthResult result = Wire::decodeAuthResult(body);
    if (!isSendableToken(result.accessToken)) {
        log::warning("jellyfin", "the server's access token holds control characters or quotes; sign-in refused");
        throw ServerError::other();
    }
    return Account{client.serverURL, std::nullopt, std::move(result.user.id), std::move(result.user.name),
                   std::move(result.accessToken)};
}

} // namespace

QCoro::Task<ServerInfo> JellyfinServer::serverInfo(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const Wire::PublicInfo info = co_await getPublicInfo(client, std::move(token));
    const std::optional<ServerVersion> version = info.version ? ServerVersion::parse(*info.version) : std::nullopt;
    if (!version)
        throw ServerError::other();
    if (!version->isSupported())
        throw ServerError::tooOld();
    co_return ServerInfo{presentText(info.serverName), *version};
}

QCoro::Task<QuickConnectSession> JellyfinServer::startQuickConnect(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    HttpRequest request = client->makeRequest("POST", "/QuickConnect/Initiate", {}, std::nullopt, false);
    const JellyfinAnswer answer = co_await jellyfin::send(client, std::move(request), token);
    if (auto error = quickConnectError(answer.status))
        throw *error;
    const Wire::QuickConnect state = Wire::decodeQuickConnect(answer.body);
    if (!hasText(state.code) || !hasText(state.secret))
        throw ServerError::other();
    co_return QuickConnectSession{*state.code, *state.secret};
}

QCoro::Task<std::optional<Account>> JellyfinServer::pollQuickConnect(QuickConnectSession session, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    HttpRequest poll =
        client->makeRequest("GET", "/QuickConnect/Connect", {item("secret", session.secret)}, std::nullopt, false);
    const JellyfinAnswer state = co_await jellyfin::send(client, std::move(poll), token);
    if (auto error = quickConnectError(state.status))
        throw *error;
    if (Wire::decodeQuickConnect(state.body).authenticated != true)
        co_return std::nullopt; // not approved yet: the caller polls again later
    HttpRequest authenticate = client->makeRequest("POST", "/Users/AuthenticateWithQuickConnect", {},
                                                   stringObject({{"Secret", &session.secret}}), false);
    const JellyfinAnswer answer = co_await jellyfin::send(client, std::move(authenticate), token);
    if (auto error = signInError(answer.status))
        throw *error;
    co_return accountFrom(*client, answer.body);
}

QCoro::Task<Account> JellyfinServer::signIn(std::string userName, std::string password, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    HttpRequest request = client->makeRequest("POST", "/Users/AuthenticateByName", {},
                                              stringObject({{"Username", &userName}, {"Pw", &password}}), false);
    const JellyfinAnswer answer = co_await jellyfin::send(client, std::move(request), token);
    if (auto error = signInError(answer.status))
        throw *error;
    co_return accountFrom(*client, answer.body);
}

QCoro::Task<void> JellyfinServer::signOut(CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    HttpRequest request = client->makeRequest("POST", "/Sessions/Logout", {}, std::nullopt, true);
    co_await sendChecked(client, std::move(request), token);
}

} // namespace ostrel
