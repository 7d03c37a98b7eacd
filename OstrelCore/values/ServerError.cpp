/*
 * Maps HTTP status numbers to error kinds and kinds to fixed texts; the texts are string literals,
 * so callers may keep the returned pointer or view for as long as they like.
 */
#include "OstrelCore/values/ServerError.h"

namespace ostrel {

std::optional<ServerError> ServerError::fromStatus(int64_t status) noexcept
{
    if (status >= 200 && status <= 299)
        return std::nullopt;
    if (status == 401 || status == 403)
        return unauthorized();
    if (status == 404)
        return notFound();
    // The order matters: 401, 403 and 404 are already taken, so 302, 429 and -1 end here, while
    // 503 falls through to unreachable.
    if (status <= 499)
        return other();
    return unreachable();
}

std::string_view ServerError::name(Kind kind) noexcept
{
    switch (kind) {
    case Kind::unreachable:
        return "unreachable";
    case Kind::unauthorized:
        return "unauthorized";
    case Kind::notFound:
        return "notFound";
    case Kind::tooOld:
        return "tooOld";
    case Kind::refused:
        return "refused";
    case Kind::other:
        return "other";
    }
    // Reached just for a value outside the enumeration, such as one made by a cast.
    return "other";
}

const char *ServerError::what() const noexcept
{
    switch (m_kind) {
    case Kind::unreachable:
        return "ServerError.unreachable";
    case Kind::unauthorized:
        return "ServerError.unauthorized";
    case Kind::notFound:
        return "ServerError.notFound";
    case Kind::tooOld:
        return "ServerError.tooOld";
    case Kind::refused:
        return "ServerError.refused";
    case Kind::other:
        return "ServerError.other";
    }
    return "ServerError.other";
}

} // namespace ostrel
