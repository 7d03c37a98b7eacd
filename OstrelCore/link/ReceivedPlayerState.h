#pragma once
// ReceivedPlayerState: a PlayerState as the play-on link hands it to its subscribers, with the player's
// device ID, the RemoteTarget generation under which the link was connected to that player, and the
// account tag of the link that received it. Never put on the wire: equality only.
#include "OstrelCore/link/PlayerState.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct ReceivedPlayerState {
    QUuid deviceID;
    int64_t generation = 0;
    std::string accountTag;
    PlayerState state;

    bool operator==(const ReceivedPlayerState &) const = default;

    // Whether a controller applies this state: it comes from the targeted player, under the current
    // target generation and this device's account tag, carries the protocol version, and is not older
    // than the last applied state (equal times are accepted). The first failing test gives false.
    bool isAcceptable(const std::optional<QUuid> &targetID, int64_t currentGeneration,
                      const std::optional<std::string> &ownAccountTag,
                      const std::optional<PlayerState> &lastApplied) const;
};

} // namespace ostrel
