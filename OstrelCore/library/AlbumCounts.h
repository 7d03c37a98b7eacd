#pragma once
// AlbumCounts: the number of tracks of albums on the server, by album id (the home page's
// "Recently played" row asks for them). Equality is that of a set of pairs; hashing does not depend on
// the order of insertion.
//
// JSON: a flat array alternating an item id's JSON form and its count: [id, count, id, count, ...], in
// no particular order (the keys are item ids, not texts, so it cannot be an object). An array of odd
// length, or a value of the wrong form, fails; an id listed twice keeps its last count.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <unordered_map>

namespace ostrel {

using AlbumCounts = std::unordered_map<ItemID, int64_t>;

template <>
struct JsonCodec<AlbumCounts> {
    static Json write(const AlbumCounts &counts);
    static AlbumCounts read(const Json &in);
};

} // namespace ostrel

template <>
struct std::hash<ostrel::AlbumCounts> {
    std::size_t operator()(const ostrel::AlbumCounts &counts) const noexcept;
};
