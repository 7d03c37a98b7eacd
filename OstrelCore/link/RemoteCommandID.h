#pragma once
// RemoteCommandID: the per-player command id of the play-on wire envelope, an unsigned 64-bit integer
// that the controller counts up. JSON: a plain integer, written and read exactly over the whole unsigned
// range (18446744073709551615 included), never through a floating-point number. Reading refuses
// negative numbers, fractions, numbers beyond the range (which JSON readers hold as floating point),
// and text.
#include "OstrelCore/json/Json.h"

#include <compare>
#include <cstdint>

namespace ostrel {

struct RemoteCommandID {
    uint64_t value = 0;

    friend constexpr auto operator<=>(RemoteCommandID, RemoteCommandID) = default;
};

template <>
struct JsonCodec<RemoteCommandID> {
    static Json write(RemoteCommandID id) { return Json(id.value); }
    static RemoteCommandID read(const Json &in);
};

} // namespace ostrel

template <>
struct std::hash<ostrel::RemoteCommandID> {
    std::size_t operator()(ostrel::RemoteCommandID id) const noexcept { return std::hash<uint64_t>{}(id.value); }
};
