/*
 * Derives orderings and rows from listening records held by the caller. Playlists are split by
 * whether the history mentions them and each part is sorted by its own date. Played tracks are
 * grouped by album once, in playedAlbumGroups, which both albumsNeedingCounts and recentlyPlayed
 * use, so the albums whose counts are asked for are the ones recentlyPlayed will look up. A caller
 * gets those counts first and then passes them to recentlyPlayed.
 */
#include "OstrelCore/home/RecentLists.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace ostrel {

std::vector<Playlist> recentPlaylists(const std::vector<Playlist> &playlists, const std::vector<HistoryEntry> &history)
{
    std::unordered_map<ItemID, Date> lastPlayed;
    for (const HistoryEntry &entry : history)
        if (const ItemID *id = entry.subject.playlistID())
            lastPlayed[*id] = entry.date; // the last entry in the list wins

    // Sorting moves pointers instead of whole playlists; they point into the argument, which must
    // stay unchanged until the result is copied out.
    struct Dated {
        const Playlist *playlist;
        double key;
    };
    // The two parts are sorted apart because their keys mean different things: the date of the
    // last play here, the creation date in the other list.
    std::vector<Dated> played;
    std::vector<Dated> others;
    for (const Playlist &playlist : playlists) {
        if (const auto found = lastPlayed.find(playlist.id); found != lastPlayed.end())
            played.push_back({&playlist, found->second.sortKey()});
        else
            // Undated playlists sort after every dated one.
            others.push_back({&playlist, playlist.dateCreated ? playlist.dateCreated->sortKey()
                                                              : -std::numeric_limits<double>::infinity()});
    }
    // The comparison is strict, as a sort requires, and the stable sorts below then leave equal
    // dates in the given order.
    const auto latestFirst = [](const Dated &a, const Dated &b) { return a.key > b.key; };
    std::stable_sort(played.begin(), played.end(), latestFirst);
    std::stable_sort(others.begin(), others.end(), latestFirst);

    std::vector<Playlist> result;
    result.reserve(playlists.size());
    for (const Dated &dated : played)
        result.push_back(*dated.playlist);
    for (const Dated &dated : others)
        result.push_back(*dated.playlist);
    return result;
}

std::vector<Playlist> recentPlaylists(const std::vector<Playlist> &playlists, const ListeningHistory &history)
{
    return recentPlaylists(playlists, history.entries);
}

std::vector<AlbumGroup> playedAlbumGroups(const std::vector<Track> &tracks)
{
    std::vector<AlbumGroup> groups;
    std::unordered_map<ItemID, std::size_t> groupOf;
    for (const Track &track : tracks) {
        if (!track.albumID() || !track.lastPlayed())
            continue;
        // The proposed index, groups.size(), is the place a new group is about to take. For a
        // known album try_emplace changes nothing and returns the stored index, so the map and the
        // vector stay in step.
        const auto [found, inserted] = groupOf.try_emplace(*track.albumID(), groups.size());
        if (inserted)
            groups.push_back(AlbumGroup{*track.albumID(), {}});
        // Taken only after the push_back above, which may reallocate the vector and would
        // invalidate an earlier reference.
        AlbumGroup &group = groups[found->second];
        // Tracks are compared by id alone, and the first copy met is the one kept. Counting a
        // repeat would let an album reach the threshold with too few distinct tracks.
        const bool alreadyListed =
            std::any_of(group.tracks.begin(), group.tracks.end(), [&](const Track &t) { return t.id() == track.id(); });
        if (!alreadyListed)
            group.tracks.push_back(track);
    }
    return groups;
}

std::vector<ItemID> albumsNeedingCounts(const std::vector<Track> &tracks)
{
    std::vector<ItemID> albums;
    for (const AlbumGroup &group : playedAlbumGroups(tracks))
        if (group.tracks.size() < albumPlayThreshold)
            albums.push_back(group.album);
    return albums;
}

// Works in three steps: turn sufficiently played albums into history entries, merge them with the
// given history, then walk the merged list, filling in playlist titles until the limit is reached.
std::vector<HistoryEntry> recentlyPlayed(const std::vector<HistoryEntry> &history,
                                         const std::vector<Track> &serverPlayed, const AlbumCounts &albumCounts,
                                         const std::vector<Playlist> &playlists, int64_t limit)
{
    std::vector<HistoryEntry> albumEntries;
    for (const AlbumGroup &group : playedAlbumGroups(serverPlayed)) {
        const auto played = static_cast<int64_t>(group.tracks.size());
        bool yieldsEntry = group.tracks.size() >= albumPlayThreshold;
        if (!yieldsEntry) {
            const auto count = albumCounts.find(group.album);
            // An album with 2 tracks, both played, passes (2 <= 2); 2 played tracks of a 12-track
            // album do not. An album with no known count, or a count of 0, yields no entry.
            const bool wholeShortAlbum = count != albumCounts.end() && count->second > 0 && count->second <= played;
            yieldsEntry = wholeShortAlbum;
        }
        if (!yieldsEntry)
            continue;
        // Grouped tracks always carry a last-played date; the first of the latest wins.
        const auto latest =
            std::max_element(group.tracks.begin(), group.tracks.end(), [](const Track &a, const Track &b) {
                return a.lastPlayed()->sortKey() < b.lastPlayed()->sortKey();
            });
        // The most recently played track stands for the album: its album title, artist, artwork
        // and date fill the entry.
        albumEntries.push_back(HistoryEntry{HistorySubject::album(group.album), latest->albumTitle(), latest->artist(),
                                            latest->artwork(), std::nullopt, *latest->lastPlayed()});
    }

    // The loop below keeps the order of the merged list and cuts it from the front, so that order
    // decides which entries survive the limit.
    const std::vector<HistoryEntry> merged = ListeningHistory::merge(history, albumEntries);

    // The pointers refer into the playlists argument and are used only during this call.
    std::unordered_map<ItemID, const Playlist *> playlistByID;
    for (const Playlist &playlist : playlists)
        playlistByID.try_emplace(playlist.id, &playlist); // the first with an id wins

    const std::size_t wanted = limit <= 0 ? 0 : static_cast<std::size_t>(limit);
    std::vector<HistoryEntry> result;
    for (const HistoryEntry &entry : merged) {
        // Checked before anything is added, so a limit of 0 gives an empty list. Dropped entries
        // do not count towards the limit; later ones take their place.
        if (result.size() == wanted)
            break;
        const ItemID *playlistID = entry.subject.playlistID();
        // Only a playlist entry without a title needs the lookup. One that carries its own title
        // is kept even if its playlist no longer exists.
        if (!playlistID || entry.title) {
            result.push_back(entry);
            continue;
        }
        const auto found = playlistByID.find(*playlistID);
        if (found == playlistByID.end())
            continue; // a playlist start whose playlist is gone
        HistoryEntry completed = entry;
        completed.title = found->second->name;
        // Artwork recorded with the entry takes precedence over the playlist's current artwork.
        if (!completed.artwork)
            completed.artwork = found->second->artwork;
        result.push_back(std::move(completed));
    }
    return result;
}

std::vector<HistoryEntry> recentlyPlayed(const ListeningHistory &history, const std::vector<Track> &serverPlayed,
                                         const AlbumCounts &albumCounts, const std::vector<Playlist> &playlists,
                                         int64_t limit)
{
    return recentlyPlayed(history.entries, serverPlayed, albumCounts, playlists, limit);
}

} // namespace ostrel
