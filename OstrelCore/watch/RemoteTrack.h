#pragma once
// RemoteTrack: the track a watch remote state shows or an up-next item holds; RemoteQueueItem: one
// up-next entry (its queue token is its identity).
// JSON: RemoteTrack {"id", "title" required; "artist", "album", "duration" only when present};
// RemoteQueueItem {"token": UUID text, "track"}, both required.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ItemID.h"

#include <QUuid>

#include <optional>
#include <string>

namespace ostrel {

struct RemoteTrack {
    ItemID id;
    std::string title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<double> duration; // seconds

    bool operator==(const RemoteTrack &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &RemoteTrack::id), jsonField("title", &RemoteTrack::title),
                          jsonField("artist", &RemoteTrack::artist), jsonField("album", &RemoteTrack::album),
                          jsonField("duration", &RemoteTrack::duration)};
    }
};

struct RemoteQueueItem {
    QUuid token;
    RemoteTrack track;

    bool operator==(const RemoteQueueItem &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("token", &RemoteQueueItem::token), jsonField("track", &RemoteQueueItem::track)};
    }
};

} // namespace ostrel
