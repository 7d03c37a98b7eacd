#pragma once
// DownloadSyncPlan: what to fetch and what to delete, from the picked collections and the tracks
// whose files are on disk (held):
//   download: every listed track not held, once, in order of first appearance across collections;
//   delete:   every held id that no collection lists, ascending by identifier text.
// The plan knows nothing of the storage limit. countHeld gives (held, total) for progress.
#include "OstrelCore/downloads/DownloadCollection.h"
#include "OstrelCore/values/PlaylistContents.h"

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ostrel {

using HeldSet = std::unordered_set<ItemID>;

struct DownloadSyncPlan {
    std::vector<Track> download{};
    std::vector<ItemID> m_delete{}; // the ids to delete ("delete" is a keyword in C++)

    static DownloadSyncPlan make(const std::vector<DownloadCollection> &collections, const HeldSet &held);
    // Each playlist as one collection of its entries' tracks, in playlist order.
    static DownloadSyncPlan forPlaylists(const std::vector<PlaylistContents> &playlists, const HeldSet &held);

    bool operator==(const DownloadSyncPlan &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("download", &DownloadSyncPlan::download),
                          jsonField("delete", &DownloadSyncPlan::m_delete)};
    }
};

struct HeldCount {
    int64_t held = 0;  // list positions whose track is held (a track listed twice counts twice)
    int64_t total = 0; // the list's length
    bool operator==(const HeldCount &) const = default;
};

HeldCount countHeld(const std::vector<Track> &tracks, const HeldSet &held);
HeldCount countHeldEntries(const std::vector<PlaylistEntry> &entries, const HeldSet &held);

} // namespace ostrel
