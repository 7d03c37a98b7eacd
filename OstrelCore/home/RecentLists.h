#pragma once
// Recent lists built from the listening history: the order of playlists (played lately first), the
// albums the server reports as played, grouped, and the entries of the home page's "Recently played"
// row. Pure functions; any thread.
#include "OstrelCore/home/HistoryEntry.h"
#include "OstrelCore/home/ListeningHistory.h"
#include "OstrelCore/library/AlbumCounts.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/Track.h"

#include <cstdint>
#include <vector>

namespace ostrel {

// An album group with at least this many played tracks counts as played without a track count.
inline constexpr std::size_t albumPlayThreshold = 3;

// One album and its played tracks, in the order met.
struct AlbumGroup {
    ItemID album;
    std::vector<Track> tracks;

    bool operator==(const AlbumGroup &) const = default;
};

// The playlists reordered: those with a history entry first, latest entry first (equal dates keep the
// given order), then the others by creation date, newest first, undated last (ties keep the given order).
std::vector<Playlist> recentPlaylists(const std::vector<Playlist> &playlists, const std::vector<HistoryEntry> &history);
std::vector<Playlist> recentPlaylists(const std::vector<Playlist> &playlists, const ListeningHistory &history);

// The played tracks grouped by album, in the order the albums are first met; a track without an album
// id or without a last-played date belongs to no group; a track listed twice counts once.
std::vector<AlbumGroup> playedAlbumGroups(const std::vector<Track> &tracks);

// The albums of playedAlbumGroups with fewer than albumPlayThreshold tracks, whose track count the home
// page must fetch to tell whether such a short album was played whole.
std::vector<ItemID> albumsNeedingCounts(const std::vector<Track> &tracks);

// The "Recently played" entries: the history merged with the albums the server reports as played
// (3 or more tracks, or all tracks of a shorter album by albumCounts), playlist entries without a
// title completed from the playlists (and dropped when the playlist is gone); the first `limit`.
std::vector<HistoryEntry> recentlyPlayed(const std::vector<HistoryEntry> &history,
                                         const std::vector<Track> &serverPlayed, const AlbumCounts &albumCounts,
                                         const std::vector<Playlist> &playlists, int64_t limit);
std::vector<HistoryEntry> recentlyPlayed(const ListeningHistory &history, const std::vector<Track> &serverPlayed,
                                         const AlbumCounts &albumCounts, const std::vector<Playlist> &playlists,
                                         int64_t limit);

} // namespace ostrel
