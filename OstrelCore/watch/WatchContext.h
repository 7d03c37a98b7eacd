#pragma once
// WatchContext: what the phone wants on the watch (watch payload "watchContext"): the account generation
// it belongs to, the picked playlists in the phone's order, the download quality and a revision.
//
// JSON: {"generation", "playlists" (may be empty), "quality" (raw text), "revision"}; all required except
// "revision", which is always written and reads as 0 when missing or null.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/watch/WatchPlaylistPick.h"

#include <cstdint>
#include <vector>

namespace ostrel {

struct WatchContext {
    static constexpr const char *key = "watchContext";

    int64_t generation = 0;
    std::vector<WatchPlaylistPick> playlists;
    Quality quality = Quality::high;
    int64_t revision = 0;

    bool operator==(const WatchContext &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("generation", &WatchContext::generation),
                          jsonField("playlists", &WatchContext::playlists),
                          jsonField("quality", &WatchContext::quality), jsonField("revision", &WatchContext::revision)};
    }
};

template <>
struct JsonCodec<WatchContext> {
    static Json write(const WatchContext &value);
    static WatchContext read(const Json &in);
};

} // namespace ostrel
