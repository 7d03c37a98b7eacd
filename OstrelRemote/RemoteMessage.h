#pragma once
// RemoteMessage: the play-on wire envelope, one per frame.
//
//   command   {"command": {"id": id, "_1": PlayerCommand}}   controller -> player: run this command
//   reply     {"reply": {"id": id, "_1": PlayerState}}       player -> controller: it ran; the state after it
//   state     {"state": {"_0": PlayerState}}                 player -> controller: an unrequested state
//   rejected  {"rejected": {"id": id}}                       player -> controller: the command was refused
//
// Ids are unsigned 64-bit, exact over the whole range. Reading needs exactly one case-name member
// ("Invalid number of keys found, expected one." otherwise); other outer and inner members are ignored.
// encodeRemoteMessage fails with JsonError on a non-finite number; decodeRemoteMessage fails with
// JsonError on anything that is not one message, including JSON nested deeper than
// remoteMessageMaxDepth (no message comes near it, and a deep frame would cost far more memory than
// its bytes).
#include "OstrelCore/json/Json.h"
#include "OstrelCore/link/PlayerCommand.h"
#include "OstrelCore/link/PlayerState.h"
#include "OstrelCore/link/RemoteCommandID.h"

#include <QByteArray>

#include <array>
#include <variant>

namespace ostrel {

struct RemoteMessage {
    struct Command {
        RemoteCommandID id;
        PlayerCommand _1;
        bool operator==(const Command &) const = default;
        static constexpr auto fields()
        {
            return std::tuple{jsonField("id", &Command::id), jsonField("_1", &Command::_1)};
        }
    };
    struct Reply {
        RemoteCommandID id;
        PlayerState _1;
        bool operator==(const Reply &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("id", &Reply::id), jsonField("_1", &Reply::_1)}; }
    };
    struct State {
        PlayerState _0;
        bool operator==(const State &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &State::_0)}; }
    };
    struct Rejected {
        RemoteCommandID id;
        bool operator==(const Rejected &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("id", &Rejected::id)}; }
    };

    enum class Kind { command, reply, state, rejected };
    static constexpr std::array caseNames{"command", "reply", "state", "rejected"};

    static RemoteMessage command(uint64_t id, PlayerCommand command) { return {Command{{id}, std::move(command)}}; }
    static RemoteMessage reply(uint64_t id, PlayerState state) { return {Reply{{id}, std::move(state)}}; }
    static RemoteMessage state(PlayerState state) { return {State{std::move(state)}}; }
    static RemoteMessage rejected(uint64_t id) { return {Rejected{{id}}}; }

    std::variant<Command, Reply, State, Rejected> value;
    Kind kind() const { return static_cast<Kind>(value.index()); }
    bool operator==(const RemoteMessage &) const = default;
};

inline constexpr int remoteMessageMaxDepth = 64;

QByteArray encodeRemoteMessage(const RemoteMessage &message);
RemoteMessage decodeRemoteMessage(const QByteArray &payload);

} // namespace ostrel
