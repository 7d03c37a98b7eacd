/*
 * Works out a drag within a playlist in two forms, the finished list and the server moves that
 * lead to it. The constructor drops positions outside the list, splits the entries into dragged
 * and kept ones, and joins them again around the drop gap to fill order. The moves are then
 * derived to match that order: directly for one dragged entry, by replaying the list for several.
 */
#include "OstrelCore/library/PlaylistReorder.h"

#include <algorithm>

namespace ostrel {

PlaylistReorder::PlaylistReorder(const std::vector<PlaylistEntry> &entries, const std::set<int64_t> &draggedPositions,
                                 int64_t dropPosition)
{
    const auto count = static_cast<int64_t>(entries.size());

    std::vector<int64_t> picked; // ascending: a std::set iterates in order
    for (const int64_t position : draggedPositions) {
        if (position >= 0 && position < count)
            picked.push_back(position);
    }
    if (picked.empty()) {
        order = entries;
        return;
    }

    std::vector<PlaylistEntry> moved;
    std::vector<PlaylistEntry> kept;
    for (int64_t i = 0; i < count; ++i) {
        const auto &entry = entries[static_cast<std::size_t>(i)];
        if (std::binary_search(picked.begin(), picked.end(), i))
            moved.push_back(entry);
        else
            kept.push_back(entry);
    }

    const int64_t target = std::clamp<int64_t>(dropPosition, 0, count);
    const auto pickedBelowTarget = std::count_if(picked.begin(), picked.end(), [&](int64_t p) { return p < target; });
    // The gap counts positions in the full list, so dragged entries before it are subtracted to
    // get an index into kept. Dragging positions 1 and 3 of five to gap 4 gives 4 - 2 = 2, hence
    // the order 0 2 1 3 4.
    const int64_t insertion = target - pickedBelowTarget;

    order.reserve(entries.size());
    order.insert(order.end(), kept.begin(), kept.begin() + insertion);
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), kept.begin() + insertion, kept.end());

    if (picked.size() == 1) {
        // Dropping an entry in the gap on either side of itself needs no move: position 2 with gap
        // 2 or 3 gives insertion 2.
        if (insertion != picked.front())
            moves.push_back(PlaylistMove{moved.front().id, insertion});
        return;
    }

    // Several entries: replay the server's list and record each move that makes position l agree.
    std::vector<PlaylistEntry> simulated = entries;
    for (std::size_t l = 0; l < simulated.size(); ++l) {
        const std::string &wanted = order[l].id;
        if (simulated[l].id == wanted)
            continue;
        const auto found = std::find_if(simulated.begin() + static_cast<std::ptrdiff_t>(l), simulated.end(),
                                        [&](const PlaylistEntry &e) { return e.id == wanted; });
        // Positions before l already agree with order, so the entry is found at or after l.
        PlaylistEntry entry = std::move(*found);
        simulated.erase(found);
        simulated.insert(simulated.begin() + static_cast<std::ptrdiff_t>(l), std::move(entry));
        moves.push_back(PlaylistMove{wanted, static_cast<int64_t>(l)});
    }
}

} // namespace ostrel
