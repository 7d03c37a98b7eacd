/*
 * Gives the columns of a track list their sort order by building one array of keys per column,
 * indexed by a track's offset in the list, and comparing entries of that array instead of the
 * tracks. sort runs prepare first and then hands std::sort a comparison that goes through
 * isOrderedBefore and compareKeys. Those two read the arrays without a check, so a direct call
 * needs prepare for that column beforehand.
 */
#include "OstrelUI/table/TrackSortKeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ostrel {

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

bool isTextColumn(TrackColumn column)
{
    switch (column) {
    case TrackColumn::title:
    case TrackColumn::artist:
    case TrackColumn::album:
    case TrackColumn::genre:
    case TrackColumn::format:
        return true;
    default:
        return false;
    }
}

template <typename T>
double numberOf(const std::optional<T> &value)
{
    return value ? double(*value) : missing;
}

// The number a track sorts by; NaN when it has none (a NaN duration or date counts as none).
double numberKey(TrackColumn column, const Track &track, int64_t offset)
{
    switch (column) {
    case TrackColumn::number:
        return double(offset);
    case TrackColumn::year:
        return numberOf(track.year());
    case TrackColumn::time:
        return numberOf(track.duration());
    case TrackColumn::plays:
        return numberOf(track.playCount());
    case TrackColumn::lastPlayed:
        return track.lastPlayed() ? track.lastPlayed()->seconds : missing;
    case TrackColumn::favourite:
        // An unset flag counts as not favourite, so this column has no missing keys: 0 sorts
        // before 1.
        return track.isFavourite().value_or(false) ? 0 : 1;
    default:
        return missing;
    }
}

int compareNumbers(double a, double b)
{
    const bool aMissing = std::isnan(a);
    const bool bMissing = std::isnan(b);
    // NaN compares false with any number, so without this test it would tie with all of them and
    // break the ordering std::sort requires. For a = NaN and b = 3 the result is 1, which puts the
    // missing value last.
    if (aMissing || bMissing)
        return aMissing == bMissing ? 0 : (aMissing ? 1 : -1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    // The shared length is compared first. A key that is a prefix of the other comes first:
    // lengths 2 and 3 with two equal bytes give -1.
    const int common = std::memcmp(a.constData(), b.constData(), std::size_t(std::min(a.size(), b.size())));
    if (common != 0)
        return common;
    return a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0);
}

} // namespace

TrackSortKeys::TrackSortKeys(const std::vector<Track> &tracks, LocalizedCollator collator)
    : m_tracks(&tracks), m_collator(std::move(collator))
{}

void TrackSortKeys::prepare(TrackColumn column)
{
    const auto index = std::size_t(column);
    if (m_prepared[index] || m_tracks == nullptr)
        return;
    const std::vector<Track> &tracks = *m_tracks;
    if (isTextColumn(column)) {
        std::vector<QByteArray> &keys = m_textKeys[index];
        keys.reserve(tracks.size());
        for (const Track &track : tracks)
            keys.push_back(m_collator.sortKey(trackColumns::cellText(column, track)));
    } else {
        std::vector<double> &keys = m_numberKeys[index];
        keys.reserve(tracks.size());
        for (std::size_t offset = 0; offset < tracks.size(); ++offset)
            keys.push_back(numberKey(column, tracks[offset], int64_t(offset)));
    }
    m_prepared[index] = true;
}

int TrackSortKeys::compareKeys(int64_t a, int64_t b, TrackColumn column) const
{
    const auto index = std::size_t(column);
    if (isTextColumn(column))
        return compareBytes(m_textKeys[index][std::size_t(a)], m_textKeys[index][std::size_t(b)]);
    return compareNumbers(m_numberKeys[index][std::size_t(a)], m_numberKeys[index][std::size_t(b)]);
}

bool TrackSortKeys::isOrderedBefore(int64_t a, int64_t b, TrackColumn column) const
{
    const int order = compareKeys(a, b, column);
    return order != 0 ? order < 0 : a < b;
}

void TrackSortKeys::sort(std::vector<int64_t>::iterator first, std::vector<int64_t>::iterator last, TrackSort sort)
{
    prepare(sort.column);
    // Descending swaps the arguments. Negating the result instead would report an element as
    // before itself, which std::sort does not allow.
    if (sort.ascending)
        std::sort(first, last, [&](int64_t a, int64_t b) { return isOrderedBefore(a, b, sort.column); });
    else
        std::sort(first, last, [&](int64_t a, int64_t b) { return isOrderedBefore(b, a, sort.column); });
}

} // namespace ostrel
