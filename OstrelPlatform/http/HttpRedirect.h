#pragma once
// The redirect rule HttpLoader follows, as a pure function.
//
// 301, 302, 303, 307 and 308 with a Location are redirects; anything else is a final answer.
// - The Location is resolved against the current URL; only http and https targets are followed,
//   and never from https to http (HttpTransportError::Kind::redirect).
// - 303 turns any method but HEAD into GET; 301 and 302 turn POST into GET. A method turned into GET
//   loses its body and its Content-Type / Content-Length fields. 307 and 308 keep method and body.
// - When the target host differs (or the port differs other than http:80 -> https:443 on the same
//   host), the credential fields are dropped: Authorization, Cookie, X-Emby-Token,
//   X-Emby-Authorization and X-MediaBrowser-Token. A token is never handed to another server.
// - A redirect to another server is refused (HttpTransportError::Kind::redirect, the message naming
//   the status and the target without its query) for a request with a body and for one marked
//   sameServerRedirectsOnly (sign-in, Quick Connect): a password or a sign-in answer never comes from,
//   or goes to, a server the user did not name.
#include "OstrelPlatform/http/HttpLoading.h"

#include <optional>

namespace ostrel {

// True for the header fields that carry credentials (the list above), compared ignoring case.
bool isCredentialField(QByteArrayView name);

// The request to send next, or std::nullopt when (statusCode, location) is not a redirect.
std::optional<HttpRequest> followRedirect(const HttpRequest &current, int statusCode, const QByteArray &location);

} // namespace ostrel
