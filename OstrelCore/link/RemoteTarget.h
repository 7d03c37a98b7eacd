#pragma once
// RemoteTarget: where playback is controlled from this device's point of view, on this device or on one
// remote player, as a pure value with a reducer.
//
// handle(event) changes the value and returns the effects the caller performs, in order; every
// transition yields no effect or exactly one. The reducer does no I/O, reads no clock and starts
// nothing; reduce() is the same decision as a pure function over the current value.
//
// Contract for the owner (the Player's play-on half):
// - Only called on the main thread; no synchronisation of its own.
// - Every change of target bumps `generation`; answers carrying an older generation fall through
//   unchanged, except that a late takeOverNotDelivered of an abandoned take-over cancels the debt it left.
// - Invariants: while `pending` is takeOver(X), `place` is thisDevice; while `pending` is handBack(P),
//   `place` is player(P); whenever `owedHandBack` is set, `place` is thisDevice and `pending` is none;
//   `owedFromTakeOver` is set only together with `owedHandBack`.
#include "OstrelCore/link/RemoteChoice.h"
#include "OstrelCore/link/RemoteReachability.h"
#include "OstrelCore/link/RemoteSilenceStep.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

struct RemoteTarget {
    // Where commands go now: a player or this device, like the user's pick.
    using Place = RemoteChoice;

    // The one transfer in flight.
    class Pending {
    public:
        struct TakeOver {
            QUuid deviceID;
            bool operator==(const TakeOver &) const = default;
        };
        struct HandBack {
            QUuid deviceID;
            bool operator==(const HandBack &) const = default;
        };
        struct None {
            bool operator==(const None &) const = default;
        };
        enum class Kind { takeOver, handBack, none };

        static Pending takeOver(QUuid deviceID) { return Pending{TakeOver{deviceID}}; }
        static Pending handBack(QUuid deviceID) { return Pending{HandBack{deviceID}}; }
        static Pending none() { return Pending{None{}}; }
        Kind kind() const { return static_cast<Kind>(value.index()); }
        // The player of the transfer; none when nothing is pending.
        std::optional<QUuid> playerID() const;

        std::variant<TakeOver, HandBack, None> value = None{};
        bool operator==(const Pending &) const = default;
    };

    enum class ResumeSource {
        answer,      // resume from the state that answered the hand-back
        lastApplied, // resume from the last state applied from the remote player
    };

    class Event {
    public:
        struct Chose {
            RemoteChoice choice;
            bool localPlays = false;
            bool operator==(const Chose &) const = default;
        };
        struct TakeOverAnswered {
            int64_t generation = 0;
            bool operator==(const TakeOverAnswered &) const = default;
        };
        struct TakeOverTimedOut {
            int64_t generation = 0;
            bool operator==(const TakeOverTimedOut &) const = default;
        };
        struct TakeOverNotDelivered {
            int64_t generation = 0;
            bool operator==(const TakeOverNotDelivered &) const = default;
        };
        struct HandBackAnswered {
            int64_t generation = 0;
            bool operator==(const HandBackAnswered &) const = default;
        };
        struct HandBackFailed {
            int64_t generation = 0;
            bool operator==(const HandBackFailed &) const = default;
        };
        struct PlayerAnswered {
            QUuid deviceID;
            bool operator==(const PlayerAnswered &) const = default;
        };
        struct Silence {
            RemoteSilenceStep step = RemoteSilenceStep::none;
            bool operator==(const Silence &) const = default;
        };
        struct SignedOut {
            bool operator==(const SignedOut &) const = default;
        };
        struct ReturnedHere {
            bool operator==(const ReturnedHere &) const = default;
        };
        enum class Kind {
            chose,
            takeOverAnswered,
            takeOverTimedOut,
            takeOverNotDelivered,
            handBackAnswered,
            handBackFailed,
            playerAnswered,
            silence,
            signedOut,
            returnedHere,
        };

        static Event chose(RemoteChoice choice, bool localPlays) { return {Chose{choice, localPlays}}; }
        static Event takeOverAnswered(int64_t generation) { return {TakeOverAnswered{generation}}; }
        static Event takeOverTimedOut(int64_t generation) { return {TakeOverTimedOut{generation}}; }
        static Event takeOverNotDelivered(int64_t generation) { return {TakeOverNotDelivered{generation}}; }
        static Event handBackAnswered(int64_t generation) { return {HandBackAnswered{generation}}; }
        static Event handBackFailed(int64_t generation) { return {HandBackFailed{generation}}; }
        static Event playerAnswered(QUuid deviceID) { return {PlayerAnswered{deviceID}}; }
        static Event silence(RemoteSilenceStep step) { return {Silence{step}}; }
        static Event signedOut() { return {SignedOut{}}; }
        static Event returnedHere() { return {ReturnedHere{}}; }
        Kind kind() const { return static_cast<Kind>(value.index()); }

        std::variant<Chose, TakeOverAnswered, TakeOverTimedOut, TakeOverNotDelivered, HandBackAnswered, HandBackFailed,
                     PlayerAnswered, Silence, SignedOut, ReturnedHere>
            value;
        bool operator==(const Event &) const = default;
    };

    class Effect {
    public:
        struct SendTakeOver {
            QUuid deviceID;
            bool operator==(const SendTakeOver &) const = default;
        };
        struct AskForState {
            QUuid deviceID;
            bool operator==(const AskForState &) const = default;
        };
        struct SendHandBack {
            QUuid deviceID;
            bool operator==(const SendHandBack &) const = default;
        };
        struct ResumeHere {
            ResumeSource source = ResumeSource::answer;
            bool operator==(const ResumeHere &) const = default;
        };
        struct StopLocal {
            bool operator==(const StopLocal &) const = default;
        };
        enum class Kind { sendTakeOver, askForState, sendHandBack, resumeHere, stopLocal };

        static Effect sendTakeOver(QUuid deviceID) { return {SendTakeOver{deviceID}}; }
        static Effect askForState(QUuid deviceID) { return {AskForState{deviceID}}; }
        static Effect sendHandBack(QUuid deviceID) { return {SendHandBack{deviceID}}; }
        static Effect resumeHere(ResumeSource source) { return {ResumeHere{source}}; }
        static Effect stopLocal() { return {StopLocal{}}; }
        Kind kind() const { return static_cast<Kind>(value.index()); }

        std::variant<SendTakeOver, AskForState, SendHandBack, ResumeHere, StopLocal> value;
        bool operator==(const Effect &) const = default;
    };

    // The new value and what to do about it (defined below).
    struct Transition;

    Place place = Place::thisDevice();
    int64_t generation = 0;
    Pending pending = Pending::none();
    RemoteReachability reachability = RemoteReachability::reachable;
    std::optional<QUuid> owedHandBack;
    std::optional<int64_t> owedFromTakeOver;

    bool operator==(const RemoteTarget &) const = default;

    // The decision for one event, from `current`; pure.
    static Transition reduce(const RemoteTarget &current, const Event &event);
    // Applies reduce() in place and returns the effects to perform, in order.
    std::vector<Effect> handle(const Event &event);
};

struct RemoteTarget::Transition {
    RemoteTarget target;
    std::vector<Effect> effects;
};

// Debug text forms, for logs and test failure messages.
std::string toString(const RemoteTarget &target);
std::string toString(const RemoteTarget::Event &event);
std::string toString(const RemoteTarget::Effect &effect);

} // namespace ostrel
