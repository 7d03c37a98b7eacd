#pragma once
// LibraryItemEntity: a playlist, album or artist that an automation command names. Its identifier is
// its reference written as JSON with sorted keys, so a stored identifier turns back into the
// reference without asking anyone:
//
//     {"id":{"kind":"jellyfin","rawValue":"7c1e…"},"kind":"album","name":"Kind of Blue"}
//
// Reading an identifier reads "kind", "id" and "name" in that order and fails on the first missing
// or mistyped one (a kind other than "playlist", "album", "artist" included); other keys are
// ignored. References compare and hash by kind, item id and name: two references to the same item
// under different names differ.
//
// LibraryItemQuery turns stored identifiers back into entities, searches and suggests, through the
// command layer (SessionCommands::entities, searchEntities, suggestedEntities).
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ItemID.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct LibraryItemEntity {
    enum class Kind { playlist, album, artist };
    friend constexpr auto enumTable(Kind)
    {
        return makeEnumTable<Kind>({{Kind::playlist, "playlist"}, {Kind::album, "album"}, {Kind::artist, "artist"}});
    }
    // "Playlist", "Album", "Artist": the line under the name.
    static std::string_view subtitle(Kind kind);

    struct Ref {
        Kind kind = Kind::playlist;
        ItemID id{};
        std::string name{};

        bool operator==(const Ref &) const = default;
        static constexpr auto fields()
        {
            return std::tuple{jsonField("kind", &Ref::kind), jsonField("id", &Ref::id), jsonField("name", &Ref::name)};
        }
    };

    Ref ref{};
    std::string id{};

    // The entity of a reference, its identifier the reference's JSON text ("" when it cannot be written).
    static LibraryItemEntity make(Ref ref);
    static std::string identifier(const Ref &ref);
    // The reference an identifier holds; none when the text is not one.
    static std::optional<Ref> decode(std::string_view identifier);

    // The type's display name.
    static constexpr std::string_view typeName = "Music";
    // The most suggestions offered.
    static constexpr size_t suggestionLimit = 10;

    bool operator==(const LibraryItemEntity &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("ref", &LibraryItemEntity::ref), jsonField("id", &LibraryItemEntity::id)};
    }
};

} // namespace ostrel
