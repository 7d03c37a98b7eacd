#pragma once
// Track: one playable item of the library, a snapshot of what the server said when it was made
// (play count, last played and favourite mark included). Identity in lists is `id`; equality takes
// all eighteen fields, so code asking "same track?" compares ids.
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct Track {
    ItemID id{};
    std::string title{};
    std::optional<ItemID> albumID{};
    std::optional<std::string> albumTitle{};
    std::optional<std::string> artist{}; // all of its artists' names
    std::optional<ItemID> artistID{};    // the first artist
    std::optional<int64_t> discNumber{};
    std::optional<int64_t> indexNumber{};
    std::optional<double> duration{};    // seconds
    std::optional<double> gainDB{};      // the server's normalisation gain
    std::optional<AudioFormat> format{}; // the file as the server stores it
    std::optional<Artwork> artwork{};
    std::optional<Date> lastPlayed{};
    std::optional<int64_t> playCount{};
    std::optional<int64_t> year{};
    std::optional<std::vector<std::string>> genres{};
    std::optional<std::string> primaryArtist{};
    std::optional<bool> isFavourite{}; // absent: the server gave no mark (not the same as false)

    // A copy with the favourite mark replaced.
    Track withFavourite(std::optional<bool> favourite) const
    {
        Track copy = *this;
        copy.isFavourite = favourite;
        return copy;
    }

    bool operator==(const Track &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &Track::id),
                          jsonField("title", &Track::title),
                          jsonField("albumID", &Track::albumID),
                          jsonField("albumTitle", &Track::albumTitle),
                          jsonField("artist", &Track::artist),
                          jsonField("artistID", &Track::artistID),
                          jsonField("discNumber", &Track::discNumber),
                          jsonField("indexNumber", &Track::indexNumber),
                          jsonField("duration", &Track::duration),
                          jsonField("gainDB", &Track::gainDB),
                          jsonField("format", &Track::format),
                          jsonField("artwork", &Track::artwork),
                          jsonField("lastPlayed", &Track::lastPlayed),
                          jsonField("playCount", &Track::playCount),
                          jsonField("year", &Track::year),
                          jsonField("genres", &Track::genres),
                          jsonField("primaryArtist", &Track::primaryArtist),
                          jsonField("isFavourite", &Track::isFavourite)};
    }
};

} // namespace ostrel
