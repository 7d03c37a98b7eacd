#pragma once
// RemoteEntry: one queue position as seen across the play-on link: the player's entry token (stable
// while the entry stays in its queue; commands name entries by it) and the track there.
// Identity in lists is `token`. JSON: {"token": upper-case UUID text, "track": the Track's JSON}.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Track.h"

#include <QUuid>

namespace ostrel {

struct RemoteEntry {
    QUuid token;
    Track track;

    bool operator==(const RemoteEntry &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("token", &RemoteEntry::token), jsonField("track", &RemoteEntry::track)};
    }
};

} // namespace ostrel
