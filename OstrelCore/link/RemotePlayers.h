#pragma once
// RemotePlayers: the play-on players found on the local network, as the controller sees them.
//
// Contract:
// - updates(): a new stream of RemotePlayersUpdate that keeps only the newest undelivered update. The
//   current update is delivered at once (the first next() returns it). Browsing starts with the first
//   open stream and stops when the last one is destroyed. Never fails.
// - A stream's next() returns std::nullopt once the browser is gone, and throws CancellationError when
//   its token is cancelled. One consumer per stream.
#include "OstrelCore/link/RemotePlayerInfo.h"
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrel {

class RemotePlayersUpdateStream {
public:
    // Destroying the stream ends it.
    virtual ~RemotePlayersUpdateStream() = default;
    virtual QCoro::Task<std::optional<RemotePlayersUpdate>> next(CancelToken token = {}) = 0;
};

class RemotePlayers {
public:
    virtual ~RemotePlayers() = default;
    virtual std::unique_ptr<RemotePlayersUpdateStream> updates() = 0;
};

} // namespace ostrel
