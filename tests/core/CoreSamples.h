#pragma once
// Small builders the core tests share.
#include "OstrelCore/values/ItemID.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel::test {

// A Jellyfin item id with this raw value.
inline ItemID id(std::string raw)
{
    return ItemID::jellyfin(std::move(raw));
}

// The raw values of the ids of a list, in list order; idOf gives an element's ItemID:
// rawIDs(tracks, &Track::id), rawIDs(ids, std::identity{}).
template <typename Element, typename IdOf>
std::vector<std::string> rawIDs(const std::vector<Element> &list, IdOf idOf)
{
    std::vector<std::string> raw;
    raw.reserve(list.size());
    for (const Element &element : list)
        raw.push_back(std::invoke(idOf, element).rawValue);
    return raw;
}

} // namespace ostrel::test
