#pragma once
// PlaylistSyncStatus: how far one picked playlist is copied to the watch. Identity is `playlist`.
// JSON: {"playlist": ItemID, "downloaded": integer, "total": integer when counted, "state": raw text}.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <optional>

namespace ostrel {

struct PlaylistSyncStatus {
    enum class State { syncing, synced, failed };
    friend constexpr auto enumTable(State)
    {
        return makeEnumTable<State>(
            {{State::syncing, "syncing"}, {State::synced, "synced"}, {State::failed, "failed"}});
    }

    ItemID playlist;
    int64_t downloaded = 0;
    std::optional<int64_t> total;
    State state = State::syncing;

    bool operator==(const PlaylistSyncStatus &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("playlist", &PlaylistSyncStatus::playlist),
                          jsonField("downloaded", &PlaylistSyncStatus::downloaded),
                          jsonField("total", &PlaylistSyncStatus::total),
                          jsonField("state", &PlaylistSyncStatus::state)};
    }
};

} // namespace ostrel
