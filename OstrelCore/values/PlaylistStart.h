#pragma once
// PlaylistStart: one playlist start named by the watch companion's messages: which playlist, when.
#include "OstrelCore/values/ItemID.h"

namespace ostrel {

struct PlaylistStart {
    ItemID playlist{};
    Date date{};

    bool operator==(const PlaylistStart &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("playlist", &PlaylistStart::playlist), jsonField("date", &PlaylistStart::date)};
    }
};

} // namespace ostrel
