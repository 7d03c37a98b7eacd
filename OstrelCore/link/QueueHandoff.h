#pragma once
// QueueHandoff: the queue handed from one device to another on take-over and hand-back: entries (tokens
// included), the current index, the position at the moment of the hand-off, whether playback goes on
// playing, the context and modes, and whether the sender already counted the current entry's play (so
// the receiver does not report it again).
//
// JSON: one object with the members below; "currentIndex", "context" and "putBackOrder" are written only
// when present and read as absent when missing or null; every other member is required.
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/json/Json.h"
#include "OstrelCore/link/RemoteEntry.h"
#include "OstrelCore/playback/RepeatMode.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct QueueHandoff {
    std::vector<RemoteEntry> entries;
    std::optional<int64_t> currentIndex;
    double position = 0; // seconds
    bool isPlaying = false;
    std::optional<PlayContext> context;
    bool shuffle = false;
    std::optional<std::vector<QUuid>> putBackOrder;
    RepeatMode repeatMode = RepeatMode::off;
    bool currentCounted = false;

    bool operator==(const QueueHandoff &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("entries", &QueueHandoff::entries),
                          jsonField("currentIndex", &QueueHandoff::currentIndex),
                          jsonField("position", &QueueHandoff::position),
                          jsonField("isPlaying", &QueueHandoff::isPlaying),
                          jsonField("context", &QueueHandoff::context),
                          jsonField("shuffle", &QueueHandoff::shuffle),
                          jsonField("putBackOrder", &QueueHandoff::putBackOrder),
                          jsonField("repeatMode", &QueueHandoff::repeatMode),
                          jsonField("currentCounted", &QueueHandoff::currentCounted)};
    }
};

// Whether an entry starting to play gets a play report: true unless the already counted token (the
// current entry of a hand-off whose play the sender had counted) is this entry's token.
inline bool shouldCountPlay(const QUuid &startingEntry, const std::optional<QUuid> &alreadyCounted)
{
    return !(alreadyCounted && *alreadyCounted == startingEntry);
}

} // namespace ostrel
