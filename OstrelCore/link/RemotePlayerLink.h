#pragma once
// RemotePlayerLink: the link to play-on players as the controller sees it, without knowing the transport.
//
// Contract:
// - events(): a new subscription of its own for the caller. Every event goes to every open subscription,
//   which buffers without limit; destroying the subscription unsubscribes. Never fails.
// - connectTo(deviceID, generation): completes once a connection to
//   that player is ready, at once when one already is. The generation is recorded in both cases and
//   stamped on every ReceivedPlayerState from that player. Throws RemoteLinkError (notDelivered when the
//   connection cannot be made or is given up).
// - disconnectFrom(deviceID): drops that player: closes its connection, stops its
//   periodic check, fails its awaited answers with timedOut and its awaited connections with
//   notDelivered. An unknown device ID is ignored. Never fails.
// - send(command, deviceID): the PlayerState with which the player answered. Throws
//   RemoteLinkError: notDelivered when there is no ready connection or the player rejected the command
//   (a device that was never connected fails at once); timedOut otherwise.
// connectTo/disconnectFrom are not named connect/disconnect so that a QObject implementer keeps
// QObject's own.
// Members may be called from the main thread; awaiting callers resume on their own thread.
#include "OstrelCore/link/PlayerCommand.h"
#include "OstrelCore/link/PlayerState.h"
#include "OstrelCore/link/RemoteLinkError.h"
#include "OstrelCore/link/RemoteLinkEvent.h"
#include "OstrelPlatform/async/BroadcastStream.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>

namespace ostrel {

class RemotePlayerLink {
public:
    using EventStream = BroadcastStream<RemoteLinkEvent>::Subscription;

    virtual ~RemotePlayerLink() = default;

    virtual EventStream events() = 0;
    virtual QCoro::Task<void> connectTo(QUuid deviceID, int64_t generation) = 0;
    virtual void disconnectFrom(QUuid deviceID) = 0;
    virtual QCoro::Task<PlayerState> send(PlayerCommand command, QUuid deviceID) = 0;
};

} // namespace ostrel
