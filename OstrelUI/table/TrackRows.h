#pragma once
// TrackRows: the rows a track table shows for its tracks, in one of three arrangements:
//
//   flat   every track, in the sort's order (number ascending: the given order; number descending:
//          its reverse; any other column: sorted by TrackSortKeys). Each row keeps its position in
//          the given list (offset + 1) as the number it shows.
//   discs  only for the given order (number ascending) with disc sections: per section a heading
//          (when it has a disc number) and its tracks, each occurrence of a repeated id used once, in
//          order; tracks no section lists get no row. Numbers: the track's index number, else its
//          place in the section.
//   blocks whenever blocks are given: per block a block row, its `count` next tracks (sorted within
//          the block), and a spacer that makes the block at least as tall as its accessory
//          (max(accessorySize + 14 + 12 − (36 + 28n), 12)). Tracks after the last block get no row.
//
// `shown` lists the offsets of the track rows in row order: what a double click plays, from the
// clicked row. Pure values; any thread.
#include "OstrelCore/library/DiscGroup.h"
#include "OstrelUI/table/TrackSortKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

// A group of consecutive tracks under one heading row with a square accessory beside them.
// Equal when id, count, revision and accessory size are equal (the shown views are never compared):
// a screen that changes a block's heading or accessory changes its revision.
struct TrackTableBlock {
    std::string id;
    int64_t count = 0;
    std::string revision;
    double accessorySize = 0;

    bool operator==(const TrackTableBlock &) const = default;
};

struct RowItem {
    struct Heading {
        std::size_t section = 0; // index into the sections
        bool operator==(const Heading &) const = default;
    };
    struct TrackRow {
        int64_t offset = 0;   // index into the tracks
        int64_t position = 0; // the number shown when the track has none of its own
        bool operator==(const TrackRow &) const = default;
    };
    struct Block {
        std::size_t block = 0; // index into the blocks
        bool operator==(const Block &) const = default;
    };
    struct Spacer {
        double height = 0;
        bool operator==(const Spacer &) const = default;
    };
    enum class Kind { heading, track, block, spacer };

    std::variant<Heading, TrackRow, Block, Spacer> value;

    Kind kind() const { return Kind(value.index()); }
    const TrackRow *track() const { return std::get_if<TrackRow>(&value); }
    // Heading 34, track 28, block 36, spacer its height.
    double height() const;
    bool operator==(const RowItem &) const = default;
};

namespace trackRowMetrics {
inline constexpr double headingHeight = 34;
inline constexpr double trackHeight = 28;
inline constexpr double blockHeight = 36;
inline constexpr double accessoryTop = 14;
inline constexpr double accessoryLeft = 24;
inline constexpr double blockBottom = 12;
inline constexpr double minimumSpacer = 12;
} // namespace trackRowMetrics

struct TrackRowsInput {
    const std::vector<Track> &tracks;
    const std::optional<std::vector<DiscGroup>> &sections;
    const std::optional<std::vector<TrackTableBlock>> &blocks;
    TrackSort sort;
};

struct TrackRows {
    std::vector<RowItem> items;
    std::vector<int64_t> shown;         // offsets of the track rows, in row order
    std::vector<std::size_t> blockRows; // per block: the row of its block row
    std::vector<bool> banded;           // per row: odd track rows of the whole table
    bool numbersFromTracks = false;     // sections or blocks: rows show the tracks' index numbers

    // Builds the rows (keys are prepared for the sort's column as needed).
    static TrackRows build(const TrackRowsInput &input, TrackSortKeys &keys);
    // max(accessorySize + 26 − (36 + 28 · trackCount), 12); 12 when that is not a number.
    static double spacerHeight(double accessorySize, std::size_t trackCount);

    std::size_t count() const { return items.size(); }
    // The track offset of a row; none for other rows and rows out of range.
    std::optional<int64_t> offset(std::size_t row) const;
    // The number the number column shows for a track row.
    int64_t number(std::size_t row, const std::vector<Track> &tracks) const;

    // What playing a row plays: the shown tracks in row order and the index of the row's track in
    // them; none when the row is not a track row.
    struct PlayList {
        std::vector<Track> tracks;
        std::size_t index = 0;
    };
    std::optional<PlayList> playList(std::size_t row, const std::vector<Track> &tracks) const;
};

} // namespace ostrel
