#pragma once
// ListeningHistory: what the user played lately: one HistoryEntry per subject, newest first, at most
// `limit` (60) entries. A plain value; every operation returns a new history.
//
// Every operation that adds entries goes through merge(), whose result always holds: no two entries
// share a subject, entries stand newest first (equal dates keep the order in which their subjects were
// first met, existing before added), and there are at most 60. When two entries share a subject the
// newer date wins (on equal dates the one met first), and a title, subtitle, artwork or tile title the
// newer one lacks is taken from the older.
//
// JSON: {"entries": [HistoryEntry, ...]}; "entries" is required. Decoding keeps the stored list as it is
// (no merge, no sort, no cap); the next recording merges and caps it.
#include "OstrelCore/home/HistoryEntry.h"
#include "OstrelCore/values/PlaylistStart.h"

#include <cstddef>
#include <vector>

namespace ostrel {

struct ListeningHistory {
    static constexpr std::size_t limit = 60;

    std::vector<HistoryEntry> entries; // newest first

    // A history from any entries, merged into an empty list: duplicates collapse, date order, capped.
    static ListeningHistory make(const std::vector<HistoryEntry> &entries);

    // This history with entry added by merge().
    ListeningHistory recording(const HistoryEntry &entry) const;
    // This history with the entries added by merge().
    ListeningHistory merging(const std::vector<HistoryEntry> &added) const;
    // This history with the watch's playlist starts added: each start becomes a playlist entry with
    // no title, subtitle, artwork or tile title, dated when it was started.
    ListeningHistory mergingStarts(const std::vector<PlaylistStart> &starts) const;

    // The merge rule (see above) of the existing entries followed by the added ones.
    static std::vector<HistoryEntry> merge(const std::vector<HistoryEntry> &existing,
                                           const std::vector<HistoryEntry> &added);

    bool operator==(const ListeningHistory &) const = default;
    static constexpr auto fields() { return std::tuple{jsonField("entries", &ListeningHistory::entries)}; }
};

} // namespace ostrel
