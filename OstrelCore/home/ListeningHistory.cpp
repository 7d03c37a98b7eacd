/*
 * Builds each new history by folding entries into one list with a single entry per subject. The
 * operations differ in which lists they hand to merge, which walks the existing entries before the
 * added ones, combines repeats in place, then sorts by date and cuts to the limit. No operation
 * changes the history it is called on, so callers must keep the returned value.
 */
#include "OstrelCore/home/ListeningHistory.h"

#include <algorithm>
#include <unordered_map>

namespace ostrel {

namespace {

template <typename T>
void fillFrom(std::optional<T> &field, const std::optional<T> &older)
{
    if (!field)
        field = older;
}

// The entry for a subject met twice: the newer one's fields, each missing one taken from the older.
HistoryEntry combined(const HistoryEntry &current, const HistoryEntry &walked)
{
    // Strictly greater, so on equal dates the entry met first counts as the newer one and keeps
    // its own fields.
    const bool walkedIsNewer = walked.date.sortKey() > current.date.sortKey();
    const HistoryEntry &newer = walkedIsNewer ? walked : current;
    const HistoryEntry &older = walkedIsNewer ? current : walked;
    HistoryEntry result = newer;
    // Fills gaps only: an untitled playlist start with sort key 200 met after a titled entry with
    // 100 keeps its own date and gains the title.
    fillFrom(result.title, older.title);
    fillFrom(result.subtitle, older.subtitle);
    fillFrom(result.artwork, older.artwork);
    fillFrom(result.tileTitle, older.tileTitle);
    return result;
}

} // namespace

std::vector<HistoryEntry> ListeningHistory::merge(const std::vector<HistoryEntry> &existing,
                                                  const std::vector<HistoryEntry> &added)
{
    // Entries by first-met position; positions by subject.
    std::vector<HistoryEntry> byPosition;
    byPosition.reserve(existing.size() + added.size());
    std::unordered_map<HistorySubject, std::size_t> positionOf;
    positionOf.reserve(existing.size() + added.size());

    const auto walk = [&](const HistoryEntry &entry) {
        // The index offered is the slot the push_back below fills; for a subject already met,
        // try_emplace leaves the stored index alone.
        const auto [found, inserted] = positionOf.try_emplace(entry.subject, byPosition.size());
        if (inserted)
            byPosition.push_back(entry);
        else
            byPosition[found->second] = combined(byPosition[found->second], entry);
    };
    for (const HistoryEntry &entry : existing)
        walk(entry);
    for (const HistoryEntry &entry : added)
        walk(entry);

    // Newest first; equal dates keep their first-met order (a stable sort by position).
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.date.sortKey() > b.date.sortKey(); });
    // The cut must follow the sort, or it would drop entries by meeting order instead of the
    // oldest ones.
    if (byPosition.size() > limit)
        byPosition.resize(limit);
    return byPosition;
}

ListeningHistory ListeningHistory::make(const std::vector<HistoryEntry> &entries)
{
    return ListeningHistory{merge({}, entries)};
}

ListeningHistory ListeningHistory::recording(const HistoryEntry &entry) const
{
    return ListeningHistory{merge(entries, {entry})};
}

ListeningHistory ListeningHistory::merging(const std::vector<HistoryEntry> &added) const
{
    return ListeningHistory{merge(entries, added)};
}

ListeningHistory ListeningHistory::mergingStarts(const std::vector<PlaylistStart> &starts) const
{
    std::vector<HistoryEntry> added;
    added.reserve(starts.size());
    for (const PlaylistStart &start : starts)
        added.push_back(HistoryEntry{HistorySubject::playlist(start.playlist), std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, start.date});
    return merging(added);
}

} // namespace ostrel
