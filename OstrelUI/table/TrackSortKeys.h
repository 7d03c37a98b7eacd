#pragma once
// TrackSortKeys: the sort keys of one track list, built once per column and list, and the order
// they give. Text columns (title, artist, album, genre, format) order their cell texts by ICU
// collation in the localized standard order (case-insensitive, digits by value, empty text first)
// through precomputed collation keys; year, time and plays order present values ascending and put
// missing ones last; last played orders earlier dates first, missing last; favourite puts favourite
// tracks first. Number orders by offset. Every tie is broken by offset (the given order), so a sort
// does not depend on stability, and a descending sort is the exact reverse of the ascending one.
//
// The list must outlive the keys and not change while they are used (build new keys for a new list).
// Not for concurrent use.
#include "OstrelPlatform/system/TextServices.h"
#include "OstrelUI/table/TrackColumn.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

namespace ostrel {

struct TrackSort {
    TrackColumn column = TrackColumn::number;
    bool ascending = true;

    bool operator==(const TrackSort &) const = default;
};

class TrackSortKeys {
public:
    TrackSortKeys() = default;
    explicit TrackSortKeys(const std::vector<Track> &tracks, LocalizedCollator collator = LocalizedCollator());

    // Builds the column's keys when they are not there yet.
    void prepare(TrackColumn column);
    // Whether the track at offset a comes before the one at offset b in the column's ascending order
    // (ties by offset). The column must be prepared.
    bool isOrderedBefore(int64_t a, int64_t b, TrackColumn column) const;
    // Sorts offsets by the sort (preparing its column); descending is the reverse of ascending.
    void sort(std::vector<int64_t>::iterator first, std::vector<int64_t>::iterator last, TrackSort sort);

private:
    int compareKeys(int64_t a, int64_t b, TrackColumn column) const;

    const std::vector<Track> *m_tracks = nullptr;
    LocalizedCollator m_collator;
    std::array<bool, trackColumns::count> m_prepared{};
    std::array<std::vector<QByteArray>, trackColumns::count> m_textKeys; // text columns
    std::array<std::vector<double>, trackColumns::count> m_numberKeys;   // the others; NaN for missing
};

} // namespace ostrel
