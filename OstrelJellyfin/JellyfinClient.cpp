#include "OstrelJellyfin/JellyfinClient.h"

#include "OstrelJellyfin/JellyfinStaticSource.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelPlatform/system/Log.h"

#include <charconv>

namespace ostrel {

JellyfinRequestLimits limitsFor(JellyfinRequestKind kind)
{
    switch (kind) {
    case JellyfinRequestKind::anonymous:
        // Public information is a few hundred bytes and a sign-in answer (user, policy, session) a few
        // kilobytes; 1 MiB leaves a wide margin. Whoever waits at the sign-in screen gets an answer
        // within 30 s, even from a server that sends one byte every few seconds.
        return {qint64(1) << 20, std::chrono::seconds(30), {}, true};
    case JellyfinRequestKind::list:
        // The largest answers are whole-library item lists: about 1-2 KB of JSON per item with the
        // fields we ask for, so 512 MiB holds some 300 000 items, beyond the largest libraries seen,
        // while bounding what one answer may take (the decoders need about twice the body). Ten
        // minutes lets such an answer arrive at under 1 MB/s.
        return {qint64(512) << 20, std::chrono::minutes(10), {}, false};
    case JellyfinRequestKind::action:
        // Answers to reports and edits are empty or one small object (a new playlist's id).
        return {qint64(4) << 20, std::chrono::seconds(60), {}, false};
    case JellyfinRequestKind::media:
        // A whole audio file may take long on a slow link, but never at a trickle: 32 KiB/s is a
        // 256 kbit/s stream, below which no stored file plays anyway. Streams read at the listener's
        // pace (JellyfinTranscodeSource) lift the minimum.
        return {JellyfinStaticSource::maximumFileBytes,
                std::chrono::milliseconds::zero(),
                {32 * 1024, std::chrono::seconds(30)},
                false};
    }
    return {HttpRequest::defaultMaximumBodyBytes, std::chrono::seconds(60), {}, true};
}

QUrl JellyfinClient::makeURL(const QByteArray &encodedPath, const QueryItems &query) const
{
    if (!serverURL.isValid() || serverURL.scheme().isEmpty() || serverURL.host().isEmpty())
        throw ServerError::unreachable();
    QByteArray basePath = serverURL.path(QUrl::FullyEncoded).toUtf8();
    if (basePath.endsWith('/'))
        basePath.chop(1);
    QByteArray text = serverURL.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    text += basePath;
    text += encodedPath;
    if (!query.empty()) {
        text += '?';
        for (size_t i = 0; i < query.size(); ++i) {
            if (i > 0)
                text += '&';
            text += percentEncodeUnreserved(query[i].name);
            if (query[i].value) {
                text += '=';
                text += percentEncodeUnreserved(*query[i].value);
            }
        }
    }
    QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid())
        throw ServerError::unreachable();
    return url;
}

HttpRequest JellyfinClient::makeRequest(QByteArray method, const QByteArray &encodedPath, const QueryItems &query,
                                        std::optional<QByteArray> body, bool authorized) const
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = makeURL(encodedPath, query);
    request.idleTimeout = requestTimeout;
    request.priority = priority;
    const bool isGet = request.method == "GET";
    const bool isAudio = isGet && encodedPath.startsWith("/Audio/");
    const JellyfinRequestKind kind = !authorized ? JellyfinRequestKind::anonymous
                                     : isAudio   ? JellyfinRequestKind::media
                                     : isGet     ? JellyfinRequestKind::list
                                                 : JellyfinRequestKind::action;
    const JellyfinRequestLimits limits = limitsFor(kind);
    request.maximumBodyBytes = limits.maximumBodyBytes;
    request.deadline = limits.deadline;
    request.minimumRate = limits.minimumRate;
    request.sameServerRedirectsOnly = limits.sameServerRedirectsOnly;
    const bool sendsToken = authorized && token.has_value();
    if (sendsToken && !isSendableToken(*token)) {
        log::warning("jellyfin", "the access token holds characters a header cannot carry; request not sent");
        throw ServerError::other();
    }
    const std::string authorization =
        authorizationValue(deviceName, deviceID, appVersion, sendsToken ? token : std::nullopt);
    request.headers.emplace_back("Accept", "application/json");
    request.headers.emplace_back("Authorization", QByteArray::fromStdString(authorization));
    if (body) {
        request.body = std::move(body);
        request.headers.emplace_back("Content-Type", "application/json");
    } else if (request.method != "GET" && request.method != "HEAD") {
        // A POST or DELETE without a body states its empty length, so no server or proxy waits for one.
        request.headers.emplace_back("Content-Length", "0");
    }
    return request;
}

const std::string &JellyfinClient::requireUserID() const
{
    if (!userID)
        throw ServerError::unauthorized();
    return *userID;
}

namespace jellyfin {

QCoro::Task<JellyfinAnswer> send(JellyfinClientPtr client, HttpRequest request, CancelToken token)
{
    std::shared_ptr<HttpLoading> loader = client->loaders.loader;
    // The server's address only: the path and query may name what the user is doing.
    const std::string server =
        request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toStdString();
    std::optional<ServerError> failure;
    HttpResponse response;
    try {
        response = co_await loader->send(std::move(request), token);
    } catch (const HttpTransportError &error) {
        log::debug("jellyfin", "request to " + server + " failed (" + toString(error.kind()) + "): " + error.what());
        failure =
            error.kind() == HttpTransportError::Kind::tooLarge ? ServerError::other() : ServerError::unreachable();
    } catch (const CancellationError &) {
        log::debug("jellyfin", "request cancelled");
        throw;
    } catch (const std::exception &error) {
        log::debug("jellyfin", "request to " + server + " failed: " + error.what());
        failure = ServerError::unreachable();
    }
    if (failure)
        throw *failure;
    co_return JellyfinAnswer{response.statusCode, std::move(response.body)};
}

QCoro::Task<QByteArray> sendChecked(JellyfinClientPtr client, HttpRequest request, CancelToken token)
{
    JellyfinAnswer answer = co_await send(std::move(client), std::move(request), std::move(token));
    if (auto error = ServerError::fromStatus(answer.status))
        throw *error;
    co_return std::move(answer.body);
}

std::optional<std::size_t> askedLimit(const QueryItems &query)
{
    for (const QueryItem &queryItem : query) {
        if (queryItem.name != "limit" || !queryItem.value || queryItem.value->empty())
            continue;
        std::size_t limit = 0;
        const std::string &text = *queryItem.value;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
        if (error == std::errc() && end == text.data() + text.size() && limit > 0)
            return limit;
    }
    return std::nullopt;
}

QCoro::Task<QByteArray> getBody(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query, CancelToken token)
{
    HttpRequest request = client->makeRequest("GET", encodedPath, query, std::nullopt, true);
    co_return co_await sendChecked(std::move(client), std::move(request), std::move(token));
}

QCoro::Task<int64_t> getCount(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query, CancelToken token)
{
    QByteArray body = co_await getBody(std::move(client), std::move(encodedPath), std::move(query), token);
    const std::optional<int64_t> total = Wire::forEachItem(body, [](Wire::Item &&) {});
    co_return total.value_or(0);
}

QCoro::Task<Wire::PublicInfo> getPublicInfo(JellyfinClientPtr client, CancelToken token)
{
    HttpRequest request = client->makeRequest("GET", "/System/Info/Public", {}, std::nullopt, false);
    const QByteArray body = co_await sendChecked(std::move(client), std::move(request), std::move(token));
    co_return Wire::decodePublicInfo(body);
}

} // namespace jellyfin

} // namespace ostrel
