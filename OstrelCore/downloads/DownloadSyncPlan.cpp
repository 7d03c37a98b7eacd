/*
 * Compares the tracks that collections list with the ids already held, and gives what to download
 * and what to delete. forPlaylists turns its playlists into collections and hands them to make, so
 * both follow the same rules.
 */
#include "OstrelCore/downloads/DownloadSyncPlan.h"

#include <algorithm>

namespace ostrel {

DownloadSyncPlan DownloadSyncPlan::make(const std::vector<DownloadCollection> &collections, const HeldSet &held)
{
    DownloadSyncPlan plan;
    HeldSet wanted;
    for (const auto &collection : collections) {
        for (const auto &track : collection.tracks) {
            // The id goes into wanted even when it is held, because the delete pass below reads
            // the same set. With lists A, B and B, C while B and D are held, the plan downloads A
            // and C and deletes D.
            const bool firstAppearance = wanted.insert(track.id()).second;
            if (firstAppearance && !held.contains(track.id()))
                plan.download.push_back(track);
        }
    }
    for (const auto &id : held)
        if (!wanted.contains(id))
            plan.m_delete.push_back(id);
    // held is unordered, so without the sort equal inputs could give plans that differ under ==.
    std::sort(plan.m_delete.begin(), plan.m_delete.end()); // ItemID orders by its text form
    return plan;
}

DownloadSyncPlan DownloadSyncPlan::forPlaylists(const std::vector<PlaylistContents> &playlists, const HeldSet &held)
{
    std::vector<DownloadCollection> collections;
    collections.reserve(playlists.size());
    for (const auto &contents : playlists) {
        std::vector<Track> tracks;
        tracks.reserve(contents.entries.size());
        for (const auto &entry : contents.entries)
            tracks.push_back(entry.track);
        collections.push_back(DownloadCollection{CollectionRef::playlist(contents.playlist), std::move(tracks), {}});
    }
    return make(collections, held);
}

HeldCount countHeld(const std::vector<Track> &tracks, const HeldSet &held)
{
    const auto isHeld = [&](const Track &track) { return held.contains(track.id()); };
    return HeldCount{std::ranges::count_if(tracks, isHeld), static_cast<int64_t>(tracks.size())};
}

HeldCount countHeldEntries(const std::vector<PlaylistEntry> &entries, const HeldSet &held)
{
    const auto isHeld = [&](const PlaylistEntry &entry) { return held.contains(entry.track.id()); };
    return HeldCount{std::ranges::count_if(entries, isHeld), static_cast<int64_t>(entries.size())};
}

} // namespace ostrel
