#pragma once
// HistorySubject: what the listening history records a play of, at the grain playback was started
// from: an album, a playlist, an artist, a radio seeded from one item, a built-in station or a home mix
// (named by the radio source it plays). A history holds at most one entry per subject.
//
// JSON: {"<case>": {"_0": <payload>}}: {"album": {"_0": <ItemID>}}, {"station": {"_0": "favourites"}},
// {"mix": {"_0": {"decade": {"_0": {"start": 1990}}}}}. Zero or several case members fail with
// "Invalid number of keys found, expected one.".
#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/home/Station.h"
#include "OstrelCore/values/ItemID.h"

#include <array>
#include <variant>

namespace ostrel {

struct HistorySubject {
    template <int Tag>
    struct ItemCase {
        ItemID _0;
        bool operator==(const ItemCase &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &ItemCase::_0)}; }
    };
    using Album = ItemCase<0>;
    using Playlist = ItemCase<1>;
    using Artist = ItemCase<2>;
    struct Radio {
        MixSeed _0;
        bool operator==(const Radio &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Radio::_0)}; }
    };
    struct StationCase {
        Station _0 = Station::library;
        bool operator==(const StationCase &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &StationCase::_0)}; }
    };
    struct Mix {
        RadioSource _0;
        bool operator==(const Mix &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Mix::_0)}; }
    };

    enum class Kind { album, playlist, artist, radio, station, mix };
    static constexpr std::array caseNames{"album", "playlist", "artist", "radio", "station", "mix"};
    std::variant<Album, Playlist, Artist, Radio, StationCase, Mix> value;

    static HistorySubject album(ItemID id) { return HistorySubject{Album{std::move(id)}}; }
    static HistorySubject playlist(ItemID id) { return HistorySubject{Playlist{std::move(id)}}; }
    static HistorySubject artist(ItemID id) { return HistorySubject{Artist{std::move(id)}}; }
    static HistorySubject radio(MixSeed seed) { return HistorySubject{Radio{std::move(seed)}}; }
    static HistorySubject station(Station station) { return HistorySubject{StationCase{station}}; }
    static HistorySubject mix(RadioSource source) { return HistorySubject{Mix{std::move(source)}}; }

    Kind kind() const { return Kind(value.index()); }
    // The item of an album, playlist or artist subject; nullptr for the other cases.
    const ItemID *itemID() const;
    // The playlist of a playlist subject; nullptr otherwise.
    const ItemID *playlistID() const;

    bool operator==(const HistorySubject &) const = default;
};

} // namespace ostrel
