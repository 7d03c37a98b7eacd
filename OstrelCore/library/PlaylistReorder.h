#pragma once
// PlaylistReorder: when entries of a server playlist are dragged to a new place, the new order to
// show at once and the server moves (one entry at a time to an index) that turn the server's order
// into the same new order. A pure function of the current entries, the dragged positions and the
// drop position. No JSON form.
#include "OstrelCore/values/PlaylistEntry.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// One server operation: move the entry with this id so that it stands at index (from 0) afterwards.
struct PlaylistMove {
    std::string entry;
    int64_t index = 0;

    bool operator==(const PlaylistMove &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("entry", &PlaylistMove::entry), jsonField("index", &PlaylistMove::index)};
    }
};

struct PlaylistReorder {
    std::vector<PlaylistMove> moves;  // applied one after another, in list order
    std::vector<PlaylistEntry> order; // the entries in their new order

    PlaylistReorder() = default;
    // dropPosition is the gap before the entry at that position of the current list (the entry count
    // means the end); it is limited to 0 ... count. Dragged positions outside the list are ignored;
    // with none left there are no moves and the order is unchanged. Entries are matched by id alone.
    PlaylistReorder(const std::vector<PlaylistEntry> &entries, const std::set<int64_t> &draggedPositions,
                    int64_t dropPosition);

    bool operator==(const PlaylistReorder &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("moves", &PlaylistReorder::moves), jsonField("order", &PlaylistReorder::order)};
    }
};

} // namespace ostrel
