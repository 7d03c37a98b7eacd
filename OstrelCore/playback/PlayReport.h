#pragma once
// PlayReport: one play of one item at one time, with its own random id; the unit of the outbox.
// JSON: {"id": "<UPPER-CASE UUID>", "item": <ItemID>, "playedAt": <date number>}, all required, and
// "stop" when the report is the end of a play session rather than a play to mark.
#include "OstrelCore/values/ItemID.h"

#include <QUuid>

#include <optional>
#include <string>

namespace ostrel {

// The end of a streamed play that the server was not told of: the play session, whether the server
// transcoded its bytes, and the position in seconds where the play stopped.
struct SessionStop {
    std::string session{};
    bool transcoded = false;
    double position = 0;

    bool operator==(const SessionStop &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("session", &SessionStop::session),
                          jsonField("transcoded", &SessionStop::transcoded),
                          jsonField("position", &SessionStop::position)};
    }
};

struct PlayReport {
    QUuid id{};
    ItemID item{};
    Date playedAt{};
    // Set: the server is told that this play session stopped (its start reached it); the item is not
    // marked played again.
    std::optional<SessionStop> stop{};

    // A report with a new random id.
    static PlayReport make(ItemID item, Date playedAt)
    {
        return PlayReport{QUuid::createUuid(), std::move(item), playedAt, std::nullopt};
    }

    bool operator==(const PlayReport &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &PlayReport::id), jsonField("item", &PlayReport::item),
                          jsonField("playedAt", &PlayReport::playedAt), jsonField("stop", &PlayReport::stop)};
    }
};

} // namespace ostrel
