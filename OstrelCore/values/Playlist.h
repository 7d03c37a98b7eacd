/*
 * Plain record of a playlist with its JSON field table, where everything beyond id and name may be
 * absent.
 */
#pragma once
// Playlist: a user playlist as the library lists it. Identity in lists is `id`.
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct Playlist {
    ItemID id{};
    std::string name{};
    // Absent is distinct from 0: a playlist without a count does not equal one that counts zero
    // tracks.
    std::optional<int64_t> trackCount{};
    std::optional<double> duration{}; // seconds
    std::optional<Artwork> artwork{};
    std::optional<Date> dateCreated{};

    // Compares the whole record, not just the id, so a renamed playlist is unequal to its earlier
    // copy. A NaN duration or dateCreated makes a playlist unequal even to itself.
    bool operator==(const Playlist &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &Playlist::id),
                          jsonField("name", &Playlist::name),
                          jsonField("trackCount", &Playlist::trackCount),
                          jsonField("duration", &Playlist::duration),
                          jsonField("artwork", &Playlist::artwork),
                          jsonField("dateCreated", &Playlist::dateCreated)};
    }
};

} // namespace ostrel
