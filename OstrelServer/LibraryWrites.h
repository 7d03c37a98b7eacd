#pragma once
// LibraryWrites: what the playlist editor and the library pages change on the server: new playlists,
// playlist entries, names and deletions, and favourite marks. A slice of MusicServer; the contract of
// MusicServer.h holds for every operation.
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/Track.h"
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

class LibraryWrites {
public:
    virtual ~LibraryWrites() = default;

    // Creates a playlist holding the tracks, in order.
    virtual QCoro::Task<Playlist> createPlaylist(std::string name, std::vector<Track> tracks,
                                                 CancelToken token = {}) = 0;
    // Appends the items to the playlist; an empty list sends nothing.
    virtual QCoro::Task<void> addToPlaylist(ItemID playlist, std::vector<ItemID> items, CancelToken token = {}) = 0;
    // Removes the entries; an empty list sends nothing.
    virtual QCoro::Task<void> removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                                 CancelToken token = {}) = 0;
    // Moves one entry to newIndex (a negative index counts as 0).
    virtual QCoro::Task<void> movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                                CancelToken token = {}) = 0;
    // Renames the playlist.
    virtual QCoro::Task<void> renamePlaylist(ItemID playlist, std::string name, CancelToken token = {}) = 0;
    // Deletes the item (used for playlists).
    virtual QCoro::Task<void> deleteItem(ItemID item, CancelToken token = {}) = 0;
    // Marks or unmarks the item as a favourite.
    virtual QCoro::Task<void> setFavourite(ItemID item, bool favourite, CancelToken token = {}) = 0;
};

} // namespace ostrel
