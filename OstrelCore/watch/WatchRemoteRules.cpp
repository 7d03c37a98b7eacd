/*
 * Extends a list of picks with playlists not yet among them, leaving existing picks and their
 * names untouched.
 */
#include "OstrelCore/watch/WatchRemoteRules.h"

#include <unordered_set>

namespace ostrel {

std::vector<WatchPlaylistPick> mergedPicks(const std::vector<WatchPlaylistPick> &picks,
                                           const std::optional<std::vector<Playlist>> &playlists, bool include)
{
    if (!include || !playlists)
        return picks;
    std::unordered_set<ItemID> seen;
    for (const auto &pick : picks)
        seen.insert(pick.id);
    std::vector<WatchPlaylistPick> merged = picks;
    for (const auto &playlist : *playlists) {
        // The insert fails for an id already met, so picks [A] with playlists [A, B, B] give [A,
        // B].
        if (seen.insert(playlist.id).second)
            merged.push_back({playlist.id, playlist.name});
    }
    return merged;
}

} // namespace ostrel
