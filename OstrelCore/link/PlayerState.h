#pragma once
// PlayerState: the snapshot a play-on player publishes of what it plays, and the rules a controller
// applies to the snapshots it receives.
//
// JSON: one object whose members are the field names. "queue", "currentToken", "context",
// "putBackOrder" and "delivered" are written only when present and read as absent when missing or
// null; an empty "queue" array is a present, empty queue. Every other member is required; a missing,
// null or mistyped one fails the whole snapshot. `version` decodes as any integer: receivers apply
// the version rule (only remoteProtocolVersion is applied), decoding does not.
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/json/Json.h"
#include "OstrelCore/link/QueueHandoff.h"
#include "OstrelCore/link/RemoteEntry.h"
#include "OstrelCore/link/RemoteTiming.h"
#include "OstrelCore/playback/RepeatMode.h"
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/Date.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct PlayerState {
    int64_t version = 0;
    QUuid deviceID;
    // Absent when the sender left the queue out; the receiver then keeps its queue for an unchanged
    // queueRevision (keepingQueue).
    std::optional<std::vector<RemoteEntry>> queue;
    int64_t queueRevision = 0;
    std::optional<QUuid> currentToken;
    std::optional<PlayContext> context;
    std::vector<RemoteEntry> autoplayPreview;
    double elapsed = 0; // seconds into the current entry at elapsedAt
    Date elapsedAt;
    bool isPlaying = false;
    bool shuffle = false;
    // While shuffle is on: the queue's tokens in the order that turning shuffle off restores.
    std::optional<std::vector<QUuid>> putBackOrder;
    RepeatMode repeatMode = RepeatMode::off;
    bool isFavourite = false;
    std::optional<AudioFormat> delivered;
    std::string playerName;
    bool speakerMode = false;
    Date sentAt; // when the snapshot was built; orders the snapshots of one player

    bool operator==(const PlayerState &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("version", &PlayerState::version),
                          jsonField("deviceID", &PlayerState::deviceID),
                          jsonField("queue", &PlayerState::queue),
                          jsonField("queueRevision", &PlayerState::queueRevision),
                          jsonField("currentToken", &PlayerState::currentToken),
                          jsonField("context", &PlayerState::context),
                          jsonField("autoplayPreview", &PlayerState::autoplayPreview),
                          jsonField("elapsed", &PlayerState::elapsed),
                          jsonField("elapsedAt", &PlayerState::elapsedAt),
                          jsonField("isPlaying", &PlayerState::isPlaying),
                          jsonField("shuffle", &PlayerState::shuffle),
                          jsonField("putBackOrder", &PlayerState::putBackOrder),
                          jsonField("repeatMode", &PlayerState::repeatMode),
                          jsonField("isFavourite", &PlayerState::isFavourite),
                          jsonField("delivered", &PlayerState::delivered),
                          jsonField("playerName", &PlayerState::playerName),
                          jsonField("speakerMode", &PlayerState::speakerMode),
                          jsonField("sentAt", &PlayerState::sentAt)};
    }

    // The first queue entry whose token is currentToken; none without a current token or a queue,
    // or when no entry carries the token. A snapshot alone decides: earlier snapshots are not consulted.
    std::optional<RemoteEntry> currentEntry() const;

    // The new state with the previous state's queue put in when the new one carries none, both have
    // the same queueRevision and the previous one has a queue; otherwise the new state unchanged.
    static PlayerState keepingQueue(PlayerState newState, const std::optional<PlayerState> &previous);

    // Seconds into the current entry at `at`: elapsed, plus the time since elapsedAt while playing
    // (never negative time), never below 0, and capped by the current track's duration when that is
    // known and positive.
    double position(Date at) const;

    // The queue as this device would take it back at `at`: none without a queue, without a current token
    // or when the token is not in the queue. The current entry counts as already counted.
    std::optional<QueueHandoff> handoff(Date at) const;
};

} // namespace ostrel
