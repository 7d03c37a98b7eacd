#pragma once
// RemoteLinkEvent: what the play-on link reports to its subscribers: a state pushed by a connected
// player, or a change of a connected player's reachability. The answer to a command is not an event:
// RemotePlayerLink::send returns it. Equality only.
#include "OstrelCore/link/ReceivedPlayerState.h"
#include "OstrelCore/link/RemoteReachability.h"

#include <QUuid>

#include <variant>

namespace ostrel {

struct RemoteLinkEvent {
    struct State {
        ReceivedPlayerState _0;
        bool operator==(const State &) const = default;
    };
    // The connected player with this device ID stopped being reachable, or was heard from again.
    struct Reachability {
        QUuid deviceID;
        RemoteReachability _1 = RemoteReachability::reachable;
        bool operator==(const Reachability &) const = default;
    };
    enum class Kind { state, reachability };

    static RemoteLinkEvent state(ReceivedPlayerState received) { return {State{std::move(received)}}; }
    static RemoteLinkEvent reachability(QUuid deviceID, RemoteReachability reachability)
    {
        return {Reachability{deviceID, reachability}};
    }
    Kind kind() const { return static_cast<Kind>(value.index()); }

    std::variant<State, Reachability> value;
    bool operator==(const RemoteLinkEvent &) const = default;
};

} // namespace ostrel
