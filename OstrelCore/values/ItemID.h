#pragma once
// ItemID: the identity of an item on the media server (track, album, artist, genre, playlist,
// folder); the key of every cache, table and store. Its text form is "jellyfin:" + rawValue.
#include "OstrelCore/json/Json.h"

#include <string>

namespace ostrel {

struct ItemID {
    // The kind of server the identifier belongs to; the system knows only Jellyfin.
    enum class Kind { jellyfin };
    friend constexpr auto enumTable(Kind) { return makeEnumTable<Kind>({{Kind::jellyfin, "jellyfin"}}); }

    Kind kind = Kind::jellyfin;
    // The server's identifier, exactly as the server gives it (an empty text is valid).
    std::string rawValue{};

    static ItemID jellyfin(std::string raw) { return ItemID{Kind::jellyfin, std::move(raw)}; }

    // "jellyfin:" followed directly by rawValue.
    std::string description() const;

    bool operator==(const ItemID &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("kind", &ItemID::kind), jsonField("rawValue", &ItemID::rawValue)};
    }
};

// Orders by the text form (kind, then raw identifier), for sorted lists of ids.
inline bool operator<(const ItemID &a, const ItemID &b)
{
    return std::tie(a.kind, a.rawValue) < std::tie(b.kind, b.rawValue);
}

} // namespace ostrel
