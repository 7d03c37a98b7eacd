/*
 * Reads the title and identity from whichever payload the variant holds, and joins kind and item
 * id into one text key.
 */
#include "OstrelCore/values/CollectionRef.h"

namespace ostrel {

std::string CollectionRef::title() const
{
    struct Title {
        std::string operator()(const AlbumCase &c) const { return c._0.title; }
        std::string operator()(const PlaylistCase &c) const { return c._0.name; }
        std::string operator()(const ArtistCase &c) const { return c._0.name; }
        std::string operator()(const TrackCase &c) const { return c._0.title(); }
    };
    return std::visit(Title{}, value);
}

ItemID CollectionRef::itemID() const
{
    return std::visit(
        [](const auto &c) -> ItemID {
            // Track gives its id through a method, the other payloads through a data member, so
            // the choice must be made at compile time; a plain if would not compile.
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, TrackCase>)
                return c._0.id();
            else
                return c._0.id;
        },
        value);
}

std::string CollectionRef::id() const
{
    return std::string(rawValue(kind())) + ":" + itemID().description();
}

} // namespace ostrel
