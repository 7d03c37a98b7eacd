#pragma once
// Whether a chosen play-on player answers, as far as this device knows.
//
// JSON: an object with exactly one member, "reachable" or "notReachable", holding an empty object (its
// content is ignored on reading, but it must be an object). Other members are ignored; neither or both
// case names fail with "Invalid number of keys found, expected one.".
#include "OstrelCore/json/Json.h"

#include <array>
#include <string_view>

namespace ostrel {

enum class RemoteReachability { reachable, notReachable };

inline constexpr std::array<std::string_view, 2> remoteReachabilityNames{"reachable", "notReachable"};

inline std::string_view toString(RemoteReachability value)
{
    return remoteReachabilityNames[static_cast<std::size_t>(value)];
}

template <>
struct JsonCodec<RemoteReachability> {
    static Json write(RemoteReachability value);
    static RemoteReachability read(const Json &in);
};

} // namespace ostrel
