#pragma once
// Artwork: one server image: the item whose primary image it is and the server's image tag. A new
// tag means a new image, so caches keyed by Artwork see a changed cover as a different value.
#include "OstrelCore/values/ItemID.h"

#include <string>

namespace ostrel {

struct Artwork {
    ItemID item{};
    std::string tag{};

    bool operator==(const Artwork &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("item", &Artwork::item), jsonField("tag", &Artwork::tag)};
    }
};

} // namespace ostrel
