#pragma once
// WatchStatus: what the watch reports (watch payload "watchStatus"): the account generation of the
// context it applied, how far each picked playlist is copied, the playlists started on the watch, its
// storage, and its last sync.
//
// A reader counts a status only when appliedGeneration is present and equals its own account
// generation; startsIfApplied applies that rule to the playlist starts.
//
// JSON: "playlists" required (may be empty); "playlistStarts" always written, read as empty when missing
// or null; "appliedGeneration", "bytesUsed", "availableCapacity", "lastSync" written only when present.
#include "OstrelCore/downloads/PlaylistSyncStatus.h"
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/PlaylistStart.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct WatchStatus {
    static constexpr const char *key = "watchStatus";

    std::optional<int64_t> appliedGeneration;
    std::vector<PlaylistSyncStatus> playlists;
    std::vector<PlaylistStart> playlistStarts;
    std::optional<int64_t> bytesUsed;
    std::optional<int64_t> availableCapacity;
    std::optional<Date> lastSync;

    // The playlist starts when appliedGeneration is present and equals generation; else none.
    std::vector<PlaylistStart> startsIfApplied(int64_t generation) const;

    bool operator==(const WatchStatus &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("appliedGeneration", &WatchStatus::appliedGeneration),
                          jsonField("playlists", &WatchStatus::playlists),
                          jsonField("playlistStarts", &WatchStatus::playlistStarts),
                          jsonField("bytesUsed", &WatchStatus::bytesUsed),
                          jsonField("availableCapacity", &WatchStatus::availableCapacity),
                          jsonField("lastSync", &WatchStatus::lastSync)};
    }
};

template <>
struct JsonCodec<WatchStatus> {
    static Json write(const WatchStatus &value);
    static WatchStatus read(const Json &in);
};

// True when mark is absent or value >= mark.
inline bool isAtLeast(int64_t value, std::optional<int64_t> mark)
{
    return !mark || value >= *mark;
}

} // namespace ostrel
