#pragma once
// Small rules of the watch remote messages.
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/watch/WatchPlaylistPick.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

// The elements after index, in order, at most limit of them; empty when index is absent or not an index
// of items, or limit is below 1.
template <typename T>
std::vector<T> itemsAfter(const std::vector<T> &items, std::optional<int64_t> index, int64_t limit)
{
    if (!index || *index < 0 || *index >= static_cast<int64_t>(items.size()) || limit < 1)
        return {};
    const auto first = items.begin() + *index + 1;
    const auto available = items.end() - first;
    const auto count = std::min<int64_t>(available, limit);
    return std::vector<T>(first, first + count);
}

// True exactly when flag is set and the message (a RemoteState or RemoteCommand) has this generation.
template <typename Message>
bool generationMatches(const Message &message, int64_t generation, bool flag)
{
    return flag && message.generation == generation;
}

// The picks followed by a pick for each further playlist (by id, first occurrence) when include is set
// and playlists are given; otherwise the picks unchanged.
std::vector<WatchPlaylistPick> mergedPicks(const std::vector<WatchPlaylistPick> &picks,
                                           const std::optional<std::vector<Playlist>> &playlists, bool include);

} // namespace ostrel
