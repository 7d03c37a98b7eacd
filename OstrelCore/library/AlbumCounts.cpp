/*
 * Runs each id and count through the shared JSON codec, so ids keep the same form here as
 * elsewhere.
 */
#include "OstrelCore/library/AlbumCounts.h"

namespace ostrel {

Json JsonCodec<AlbumCounts>::write(const AlbumCounts &counts)
{
    Json out = Json::array();
    for (const auto &[id, count] : counts) {
        out.push_back(toJson(id));
        out.push_back(toJson(count));
    }
    return out;
}

AlbumCounts JsonCodec<AlbumCounts>::read(const Json &in)
{
    if (!in.is_array())
        json_detail::typeMismatch("an array", in);
    // With an even size, in[i + 1] exists for every i the loop reaches.
    if (in.size() % 2 != 0)
        json_detail::fail("Expected an even number of elements (id, count pairs), found " + std::to_string(in.size()) +
                          ".");
    AlbumCounts counts;
    for (std::size_t i = 0; i < in.size(); i += 2) {
        // In the second pair i is 2: a bad id is reported at index 2, a bad count at 3.
        ItemID id = json_detail::withinIndex(i, [&] { return fromJson<ItemID>(in[i]); });
        counts[std::move(id)] = json_detail::withinIndex(i + 1, [&] { return fromJson<int64_t>(in[i + 1]); });
    }
    return counts;
}

} // namespace ostrel

std::size_t std::hash<ostrel::AlbumCounts>::operator()(const ostrel::AlbumCounts &counts) const noexcept
{
    // A sum of the pairs' hashes does not depend on their order.
    std::size_t sum = std::hash<std::size_t>{}(counts.size());
    // Each id is mixed with its own count before adding; unsigned overflow simply wraps.
    for (const auto &[id, count] : counts)
        sum += ostrel::hashCombine(ostrel::hashOf(id), ostrel::hashOf(count));
    return sum;
}
