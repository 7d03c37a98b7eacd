#pragma once
// ServerError in words, for logs and the developer tools: what each case means to someone who does not
// know the client's enumeration, as a clause without a full stop. The screens word failures their own
// way; what() only names the case ("ServerError.unreachable").
//
//   serverErrorText(ServerError::Kind::unreachable)
//     == "the server could not be reached, or it answered with a server error (status 500 or above)"
#include "OstrelCore/values/ServerError.h"

#include <string_view>

namespace ostrel {

inline std::string_view serverErrorText(ServerError::Kind kind) noexcept
{
    switch (kind) {
    case ServerError::Kind::unreachable:
        return "the server could not be reached, or it answered with a server error (status 500 or above)";
    case ServerError::Kind::unauthorized:
        return "the server did not accept the account's sign-in (status 401 or 403)";
    case ServerError::Kind::notFound:
        return "the server has no such item (status 404, or an id the server cannot have)";
    case ServerError::Kind::tooOld:
        return "the server runs a Jellyfin older than 10.9, which is not supported";
    case ServerError::Kind::refused:
        return "the server refused the sign-in";
    case ServerError::Kind::other:
        break;
    }
    return "the server's answer cannot be used (an unexpected status or content)";
}

} // namespace ostrel
