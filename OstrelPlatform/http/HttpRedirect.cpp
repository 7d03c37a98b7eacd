/*
 * Works out what a redirect answer leads to: a follow-up request, nothing, or an
 * HttpTransportError. It keeps no state between hops; Transfer::head passes in the request just
 * answered, counts the hops itself and sends whatever comes back. The target is checked first, and
 * only then is a copy of the request adapted to it.
 */
#include "OstrelPlatform/http/HttpRedirect.h"

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool isCredentialField(QByteArrayView name)
{
    static constexpr std::array<const char *, 5> fields{"Authorization", "Cookie", "X-Emby-Token",
                                                        "X-Emby-Authorization", "X-MediaBrowser-Token"};
    return std::any_of(fields.begin(), fields.end(), [name](const char *field) { return sameName(name, field); });
}

namespace {

bool sameServer(const QUrl &from, const QUrl &to)
{
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return false;
    // A URL without a port counts as its scheme's default, so https with no port matches https on
    // port 443.
    const int fromPort = from.port(from.scheme() == QLatin1String("https") ? 443 : 80);
    const int toPort = to.port(to.scheme() == QLatin1String("https") ? 443 : 80);
    if (fromPort == toPort)
        return true;
    // Moving from http on 80 to https on 443 keeps credentials and body; from http on 8080 to
    // https on 8443 counts as another server.
    const bool defaultUpgrade = from.scheme() == QLatin1String("http") && fromPort == 80 &&
                                to.scheme() == QLatin1String("https") && toPort == 443;
    return defaultUpgrade;
}

// A location as an error may show it: no user, password, query or fragment, which may carry a token.
std::string shownLocation(const QUrl &location)
{
    constexpr auto hidden = QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment;
    return location.toDisplayString(hidden).left(200).toStdString();
}

} // namespace

std::optional<HttpRequest> followRedirect(const HttpRequest &current, int statusCode, const QByteArray &location)
{
    const bool isRedirectStatus =
        statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308;
    // The caller takes std::nullopt as the final answer, so a 304, or a 302 without a Location,
    // reaches it as an ordinary response.
    if (!isRedirectStatus || location.isEmpty())
        return std::nullopt;

    // A relative Location is resolved against the current URL, so it stays on the same server.
    const QUrl target = current.url.resolved(QUrl::fromEncoded(location.trimmed()));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        target.host().isEmpty())
        throw HttpTransportError(HttpTransportError::Kind::redirect,
                                 "redirect to an unsupported location: " + shownLocation(target));
    if (current.url.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"))
        throw HttpTransportError(HttpTransportError::Kind::redirect, "redirect from https to http refused");

    const bool toAnotherServer = !sameServer(current.url, target);
    // Judged on the current request, before any change to GET: a POST with a body is refused here
    // even on a 303.
    if (toAnotherServer && (current.body || current.sameServerRedirectsOnly))
        throw HttpTransportError(HttpTransportError::Kind::redirect, "refused a " + std::to_string(statusCode) +
                                                                         " redirect to another server (" +
                                                                         shownLocation(target) + ")");

    HttpRequest next = current;
    next.url = target;

    // A PUT becomes a GET on 303 but stays a PUT on 302; 307 and 308 keep method and body.
    const bool becomesGet =
        (statusCode == 303 && !sameName(current.method, "HEAD") && !sameName(current.method, "GET")) ||
        ((statusCode == 301 || statusCode == 302) && sameName(current.method, "POST"));
    if (becomesGet) {
        next.method = "GET";
        next.body.reset();
        std::erase_if(next.headers, [](const auto &field) {
            return sameName(field.first, "Content-Type") || sameName(field.first, "Content-Length");
        });
    }
    // The next hop starts from this copy, so the removed fields stay gone even if a later redirect
    // leads back.
    if (toAnotherServer)
        std::erase_if(next.headers, [](const auto &field) { return isCredentialField(field.first); });
    return next;
}

} // namespace ostrel
