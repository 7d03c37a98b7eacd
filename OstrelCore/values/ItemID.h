#pragma once
// ItemID: the identity of an item on the media server (track, album, artist, genre, playlist,
// folder); the key of every cache, table and store. Its text form is "jellyfin:" + rawValue.
//
// JSON: {"kind": "jellyfin", "rawValue": "…"}. The kind is written and checked on reading, but not
// held in each value: the system knows only one, and every album, track and artwork carries ids.
#include "OstrelCore/json/Json.h"

#include <string>

namespace ostrel {

struct ItemID {
    // The kind of server the identifier belongs to; the system knows only Jellyfin.
    enum class Kind { jellyfin };
    friend constexpr auto enumTable(Kind) { return makeEnumTable<Kind>({{Kind::jellyfin, "jellyfin"}}); }

    static constexpr Kind kind = Kind::jellyfin;
    // The server's identifier, exactly as the server gives it (an empty text is valid).
    std::string rawValue{};

    static ItemID jellyfin(std::string raw) { return ItemID{std::move(raw)}; }

    // "jellyfin:" followed directly by rawValue.
    std::string description() const;

    bool operator==(const ItemID &) const = default;
};

// Orders by the text form (kind, then raw identifier), for sorted lists of ids.
inline bool operator<(const ItemID &a, const ItemID &b)
{
    return a.rawValue < b.rawValue;
}

template <>
struct JsonCodec<ItemID> {
    // The stored and sent form.
    struct Form {
        ItemID::Kind kind = ItemID::Kind::jellyfin;
        std::string rawValue{};
        static constexpr auto fields()
        {
            return std::tuple{jsonField("kind", &Form::kind), jsonField("rawValue", &Form::rawValue)};
        }
    };
    static Json write(const ItemID &id)
    {
        Json out = Json::object();
        out["kind"] = json_detail::write(ItemID::kind);
        out["rawValue"] = id.rawValue;
        return out;
    }
    static ItemID read(const Json &in) { return ItemID{json_detail::readRecord<Form>(in).rawValue}; }
};

} // namespace ostrel

template <>
struct std::hash<ostrel::ItemID> {
    std::size_t operator()(const ostrel::ItemID &id) const noexcept { return std::hash<std::string>{}(id.rawValue); }
};
