#pragma once
// LoadState: where a library page's load stands, in this order: loading, ready, unreachable, failed.
// A server error becomes unreachable when it is `unreachable` and failed for every other case; the two
// failure states carry the texts every page and every failed edit shows.
#include "OstrelCore/values/ServerError.h"

#include <optional>
#include <string>

namespace ostrel {

enum class LoadState { loading, ready, unreachable, failed };

inline constexpr const char *unreachableText = "Can't reach your Jellyfin server.";
inline constexpr const char *failedText = "Something went wrong. Try again.";

// None for loading and ready.
inline std::optional<std::string> loadStateMessage(LoadState state)
{
    switch (state) {
    case LoadState::unreachable:
        return unreachableText;
    case LoadState::failed:
        return failedText;
    case LoadState::loading:
    case LoadState::ready:
        break;
    }
    return std::nullopt;
}

inline LoadState loadState(const ServerError &error)
{
    return error == ServerError::Kind::unreachable ? LoadState::unreachable : LoadState::failed;
}

} // namespace ostrel
