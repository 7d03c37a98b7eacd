/*
 * Lays the tracks out as one sequence of headings, tracks, blocks and spacers, and answers what a
 * given row stands for. build() picks an arrangement, and its builders add tracks through
 * appendTrack, which keeps items and shown in step; banding follows once the rows are final. Rows
 * hold offsets instead of tracks, so number() and playList() must be given the same track list the
 * rows were built from.
 */
#include "OstrelUI/table/TrackRows.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ostrel {

namespace {

using namespace trackRowMetrics;

// Orders a run of offsets by the sort, the way every arrangement does.
void order(std::vector<int64_t> &offsets, TrackSort sort, TrackSortKeys &keys)
{
    // Number order is never compared: ascending leaves the offsets alone and descending reverses
    // them, so callers must pass them in ascending order.
    if (sort.column != TrackColumn::number)
        keys.sort(offsets.begin(), offsets.end(), sort);
    else if (!sort.ascending)
        std::reverse(offsets.begin(), offsets.end());
}

void appendTrack(TrackRows &rows, int64_t offset, int64_t position)
{
    rows.items.push_back(RowItem{RowItem::TrackRow{offset, position}});
    rows.shown.push_back(offset);
}

void buildFlat(TrackRows &rows, const TrackRowsInput &input, TrackSortKeys &keys)
{
    std::vector<int64_t> offsets(input.tracks.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = int64_t(i);
    order(offsets, input.sort, keys);
    rows.items.reserve(offsets.size());
    rows.shown.reserve(offsets.size());
    // The number sticks to the track's given place: three tracks in descending number order show
    // 3, 2, 1.
    for (int64_t offset : offsets)
        appendTrack(rows, offset, offset + 1);
}

void buildDiscs(TrackRows &rows, const TrackRowsInput &input)
{
    // Each id's offsets in ascending order, taken one by one.
    std::unordered_map<ItemID, std::vector<int64_t>> offsetsByID;
    // Sections carry tracks of their own, so ids are the link back to offsets in the input.
    for (std::size_t i = 0; i < input.tracks.size(); ++i)
        offsetsByID[input.tracks[i].id()].push_back(int64_t(i));
    std::unordered_map<ItemID, std::size_t> used;
    const std::vector<DiscGroup> &sections = *input.sections;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (sections[s].disc)
            rows.items.push_back(RowItem{RowItem::Heading{s}});
        const std::vector<Track> &groupTracks = sections[s].tracks;
        for (std::size_t i = 0; i < groupTracks.size(); ++i) {
            const auto found = offsetsByID.find(groupTracks[i].id());
            if (found == offsetsByID.end())
                continue;
            // Starts at 0 for a new id and is advanced through the reference. With an id at
            // offsets 0 and 3, its first listing takes 0, the second 3, and a third gets no row.
            std::size_t &next = used[groupTracks[i].id()];
            if (next >= found->second.size())
                continue;
            // The position counts the section's own entries, so a skipped one leaves a gap: if the
            // second of three has no match, the others get 1 and 3.
            appendTrack(rows, found->second[next++], int64_t(i) + 1);
        }
    }
}

void buildBlocks(TrackRows &rows, const TrackRowsInput &input, TrackSortKeys &keys)
{
    const std::vector<TrackTableBlock> &blocks = *input.blocks;
    const auto trackCount = int64_t(input.tracks.size());
    int64_t start = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // A negative count takes no tracks, and a block asking for more than remain gets the rest:
        // blocks of 3 and 4 over 5 tracks take offsets 0 to 2 and 3 to 4.
        const int64_t end = std::min(start + std::max<int64_t>(blocks[b].count, 0), trackCount);
        std::vector<int64_t> offsets;
        for (int64_t offset = start; offset < end; ++offset)
            offsets.push_back(offset);
        order(offsets, input.sort, keys);
        // Taken before the block row is added, when the size is still the index that row will get.
        rows.blockRows.push_back(rows.items.size());
        rows.items.push_back(RowItem{RowItem::Block{b}});
        // Positions are given after sorting, so they run 1, 2, 3 down the block whatever the sort,
        // unlike in the flat arrangement.
        for (std::size_t i = 0; i < offsets.size(); ++i)
            appendTrack(rows, offsets[i], int64_t(i) + 1);
        // Uses the number of tracks that got rows, not the block's count, so a block cut short
        // gets a taller spacer.
        rows.items.push_back(
            RowItem{RowItem::Spacer{TrackRows::spacerHeight(blocks[b].accessorySize, offsets.size())}});
        start = std::max(start, end);
    }
}

} // namespace

double RowItem::height() const
{
    // kind() is the variant's index cast to Kind, so the enum and the variant's alternatives must
    // stay in the same order.
    switch (kind()) {
    case Kind::heading:
        return headingHeight;
    case Kind::track:
        return trackHeight;
    case Kind::block:
        return blockHeight;
    case Kind::spacer:
        return std::get<Spacer>(value).height;
    }
    return trackHeight;
}

double TrackRows::spacerHeight(double accessorySize, std::size_t trackCount)
{
    // An accessory of 160 beside 2 tracks gives 186 − 92 = 94; beside 10 tracks it gives 186 −
    // 316, which is raised to the minimum of 12.
    const double height = accessorySize + accessoryTop + blockBottom - (blockHeight + trackHeight * double(trackCount));
    // NaN needs its own test, because std::max would return it: each comparison with NaN is false.
    return std::isnan(height) ? minimumSpacer : std::max(height, minimumSpacer);
}

TrackRows TrackRows::build(const TrackRowsInput &input, TrackSortKeys &keys)
{
    TrackRows rows;
    const bool givenOrder = input.sort == TrackSort{};
    if (input.blocks)
        buildBlocks(rows, input, keys);
    else if (givenOrder && input.sections)
        buildDiscs(rows, input);
    else
        buildFlat(rows, input, keys);
    // Follows the input, not the arrangement chosen: sections under another sort are laid out
    // flat, yet still show index numbers.
    rows.numbersFromTracks = input.sections.has_value() || input.blocks.has_value();
    rows.banded.resize(rows.items.size());
    std::size_t trackRowsBefore = 0;
    for (std::size_t row = 0; row < rows.items.size(); ++row) {
        if (rows.items[row].kind() != RowItem::Kind::track)
            continue;
        // Counts track rows only, so headings do not upset the stripes: heading, track, track,
        // heading, track bands just the third row.
        rows.banded[row] = trackRowsBefore % 2 == 1;
        ++trackRowsBefore;
    }
    return rows;
}

std::optional<int64_t> TrackRows::offset(std::size_t row) const
{
    if (row >= items.size())
        return std::nullopt;
    const RowItem::TrackRow *track = items[row].track();
    return track ? std::optional(track->offset) : std::nullopt;
}

int64_t TrackRows::number(std::size_t row, const std::vector<Track> &tracks) const
{
    const RowItem::TrackRow *track = row < items.size() ? items[row].track() : nullptr;
    if (track == nullptr)
        return 0;
    if (numbersFromTracks && track->offset >= 0 && std::size_t(track->offset) < tracks.size())
        return tracks[std::size_t(track->offset)].indexNumber().value_or(track->position);
    return track->position;
}

std::optional<TrackRows::PlayList> TrackRows::playList(std::size_t row, const std::vector<Track> &tracks) const
{
    const std::optional<int64_t> clicked = offset(row);
    if (!clicked)
        return std::nullopt;
    // Each arrangement gives an offset at most one row, so searching by offset finds the clicked
    // row itself.
    const auto first = std::find(shown.begin(), shown.end(), *clicked);
    if (first == shown.end())
        return std::nullopt;
    PlayList list;
    list.tracks.reserve(shown.size());
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        // The index is the length of the list so far, not the place in shown, since offsets
        // outside tracks are skipped: shown {4, 0, 1} over 3 tracks, clicked at offset 1, gives
        // index 1.
        if (it == first)
            list.index = list.tracks.size();
        if (*it >= 0 && std::size_t(*it) < tracks.size())
            list.tracks.push_back(tracks[std::size_t(*it)]);
    }
    return list;
}

} // namespace ostrel
