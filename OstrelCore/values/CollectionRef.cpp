#include "OstrelCore/values/CollectionRef.h"

namespace ostrel {

const std::string &CollectionRef::title() const
{
    struct Title {
        const std::string &operator()(const AlbumCase &c) const { return c._0.title; }
        const std::string &operator()(const PlaylistCase &c) const { return c._0.name; }
        const std::string &operator()(const ArtistCase &c) const { return c._0.name; }
        const std::string &operator()(const TrackCase &c) const { return c._0.title; }
    };
    return std::visit(Title{}, value);
}

const ItemID &CollectionRef::itemID() const
{
    return std::visit([](const auto &c) -> const ItemID & { return c._0.id; }, value);
}

std::string CollectionRef::id() const
{
    return std::string(rawValue(kind())) + ":" + itemID().description();
}

} // namespace ostrel
