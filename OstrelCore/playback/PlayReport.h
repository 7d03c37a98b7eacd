#pragma once
// PlayReport: one play of one item at one time, with its own random id; the unit of the outbox.
// JSON: {"id": "<UPPER-CASE UUID>", "item": <ItemID>, "playedAt": <date number>}, all required.
#include "OstrelCore/values/ItemID.h"

#include <QUuid>

namespace ostrel {

struct PlayReport {
    QUuid id{};
    ItemID item{};
    Date playedAt{};

    // A report with a new random id.
    static PlayReport make(ItemID item, Date playedAt)
    {
        return PlayReport{QUuid::createUuid(), std::move(item), playedAt};
    }

    bool operator==(const PlayReport &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &PlayReport::id), jsonField("item", &PlayReport::item),
                          jsonField("playedAt", &PlayReport::playedAt)};
    }
};

} // namespace ostrel
