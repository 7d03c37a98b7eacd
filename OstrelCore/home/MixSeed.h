#pragma once
// MixSeed: the one library item a radio or an instant mix starts from. An album seed and an artist
// seed with the same raw identifier differ. JSON: {"album": {"_0": <ItemID>}}.
#include "OstrelCore/values/ItemID.h"

#include <array>
#include <variant>

namespace ostrel {

struct MixSeed {
    template <int Tag>
    struct Case {
        ItemID _0;
        bool operator==(const Case &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Case::_0)}; }
    };
    using Track = Case<0>;
    using Album = Case<1>;
    using Artist = Case<2>;
    using Playlist = Case<3>;
    using Genre = Case<4>;

    enum class Kind { track, album, artist, playlist, genre };
    static constexpr std::array caseNames{"track", "album", "artist", "playlist", "genre"};
    std::variant<Track, Album, Artist, Playlist, Genre> value;

    static MixSeed make(Kind kind, ItemID id);
    static MixSeed track(ItemID id) { return MixSeed{Track{std::move(id)}}; }
    static MixSeed album(ItemID id) { return MixSeed{Album{std::move(id)}}; }
    static MixSeed artist(ItemID id) { return MixSeed{Artist{std::move(id)}}; }
    static MixSeed playlist(ItemID id) { return MixSeed{Playlist{std::move(id)}}; }
    static MixSeed genre(ItemID id) { return MixSeed{Genre{std::move(id)}}; }

    Kind kind() const { return Kind(value.index()); }
    // The seed item, whatever the case.
    const ItemID &itemID() const
    {
        return std::visit([](const auto &seed) -> const ItemID & { return seed._0; }, value);
    }

    bool operator==(const MixSeed &) const = default;
};

inline MixSeed MixSeed::make(Kind kind, ItemID id)
{
    switch (kind) {
    case Kind::track:
        return track(std::move(id));
    case Kind::album:
        return album(std::move(id));
    case Kind::artist:
        return artist(std::move(id));
    case Kind::playlist:
        return playlist(std::move(id));
    case Kind::genre:
        break;
    }
    return genre(std::move(id));
}

} // namespace ostrel
