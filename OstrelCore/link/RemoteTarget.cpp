/*
 * Runs the state machine that decides where commands go and how playback moves between this device
 * and a player. handle passes an event to reduce, which visits it with a Reducer holding a copy of
 * the target; handle then stores the new target and returns the effects for its caller to carry
 * out. The generation ties an answer to its transfer: a choice that starts, abandons or replaces
 * one raises it, so late answers no longer match. A player that may still hold the queue is
 * remembered in owedHandBack, to be told when it next answers.
 */
#include "OstrelCore/link/RemoteTarget.h"

#include "OstrelCore/json/UuidText.h"

namespace ostrel {

namespace {

using Event = RemoteTarget::Event;
using Effect = RemoteTarget::Effect;
using Pending = RemoteTarget::Pending;
using Place = RemoteTarget::Place;
using ResumeSource = RemoteTarget::ResumeSource;
using Transition = RemoteTarget::Transition;

// Back to the initial shape with the next generation, so that every answer still travelling is ignored.
void reset(RemoteTarget &t)
{
    t.place = Place::thisDevice();
    // Counted up, not set back to 0: at 7 it becomes 8, so an answer marked 7 no longer matches.
    t.generation += 1;
    t.pending = Pending::none();
    t.reachability = RemoteReachability::reachable;
    t.owedHandBack.reset();
    t.owedFromTakeOver.reset();
}

Transition choseThisDevice(RemoteTarget t)
{
    // Tested before the place, which is still this device during a take-over. The place test below
    // would return early and leave the transfer pending.
    if (const auto *takeOver = std::get_if<Pending::TakeOver>(&t.pending.value)) {
        // The take-over is abandoned; the player may have taken the queue all the same.
        t.owedFromTakeOver = t.generation;
        // Raised only after the debt has noted the old value: at 4, owedFromTakeOver is 4 and the
        // target goes on at 5. A later TakeOverNotDelivered for 4 then cancels the debt.
        t.generation += 1;
        t.owedHandBack = takeOver->deviceID;
        t.pending = Pending::none();
        return {t, {}};
    }
    // The hand-back under way already does what was chosen. Raising the generation again would
    // make its answer count as late.
    if (t.pending.kind() == Pending::Kind::handBack)
        return {t, {}};
    const auto player = t.place.playerID();
    if (!player)
        return {t, {}};
    t.generation += 1;
    if (t.reachability == RemoteReachability::reachable) {
        // The place stays with the player until the hand-back is answered or fails, so playback
        // does not resume here before then.
        t.pending = Pending::handBack(*player);
        return {t, {Effect::sendHandBack(*player)}};
    }
    // A player that does not answer is not waited for: playback resumes here at once from the last
    // applied state, and the hand-back is owed.
    t.place = Place::thisDevice();
    t.owedHandBack = *player;
    // This debt does not come from a take-over, so no late TakeOverNotDelivered may cancel it.
    t.owedFromTakeOver.reset();
    return {t, {Effect::resumeHere(ResumeSource::lastApplied)}};
}

Transition chosePlayer(RemoteTarget t, const QUuid &chosen, bool localPlays)
{
    // Choosing the same player during a hand-back from it does not count as already there. The
    // code goes on, so the new generation and the cleared pending transfer make the hand-back's
    // answer have no effect.
    const bool alreadyThere = t.place == Place::player(chosen) && t.pending.kind() == Pending::Kind::none;
    if (alreadyThere)
        return {t, {}};
    t.generation += 1;
    // Without this, a player chosen again would be sent a hand-back as soon as it answered.
    t.owedHandBack.reset();
    t.owedFromTakeOver.reset();
    // The place is still this device while a take-over is pending, so choosing a second player
    // then starts a new take-over under the next generation.
    const bool handsQueueOver = localPlays && t.place.kind() == Place::Kind::thisDevice;
    if (handsQueueOver) {
        t.pending = Pending::takeOver(chosen);
        return {t, {Effect::sendTakeOver(chosen)}};
    }
    // With no queue to hand over, the place changes at once. The player counts as reachable until
    // silence shows otherwise.
    t.place = Place::player(chosen);
    t.pending = Pending::none();
    t.reachability = RemoteReachability::reachable;
    return {t, {Effect::askForState(chosen)}};
}

// The player of the pending transfer of kind Case (TakeOver or HandBack), when it belongs to the current
// generation.
template <typename Case>
std::optional<QUuid> currentPending(const RemoteTarget &t, int64_t generation)
{
    // Both tests are needed: an answer from before the latest choice fails on the generation, and
    // a repeated answer, whose transfer has already ended, fails on the kind.
    if (generation != t.generation)
        return std::nullopt;
    if (const auto *pending = std::get_if<Case>(&t.pending.value))
        return pending->deviceID;
    return std::nullopt;
}

// The current take-over ended with the player taken to play the queue; reachability says whether it is
// known to answer.
Transition tookOver(RemoteTarget t, int64_t generation, RemoteReachability reachability)
{
    const auto player = currentPending<Pending::TakeOver>(t, generation);
    if (!player)
        return {t, {}};
    // Local playback is stopped only here, once the player has or may have the queue. The
    // generation stays as it is, so states stamped with it remain acceptable.
    t.place = Place::player(*player);
    t.pending = Pending::none();
    t.reachability = reachability;
    return {t, {Effect::stopLocal()}};
}

// Has one overload per event kind, so std::visit does not compile if a kind lacks one. The
// overloads are const and change copies, which leaves t as the target before the event.
struct Reducer {
    RemoteTarget t;

    Transition operator()(const Event::Chose &e) const
    {
        if (const auto player = e.choice.playerID())
            return chosePlayer(t, *player, e.localPlays);
        return choseThisDevice(t);
    }

    Transition operator()(const Event::TakeOverAnswered &e) const
    {
        return tookOver(t, e.generation, RemoteReachability::reachable);
    }

    Transition operator()(const Event::TakeOverTimedOut &e) const
    {
        // The command may have run: the player is taken to play the queue, but is not known to answer.
        return tookOver(t, e.generation, RemoteReachability::notReachable);
    }

    Transition operator()(const Event::TakeOverNotDelivered &e) const
    {
        RemoteTarget n = t;
        if (e.generation == t.generation) {
            // The place is still this device and local playback was not stopped, so clearing the
            // pending transfer is enough and no effect is needed.
            if (t.pending.kind() == Pending::Kind::takeOver)
                n.pending = Pending::none();
            return {n, {}};
        }
        // An older generation matters only if it is the one the debt came from: the player did not
        // get the queue, so there is nothing to hand back. An absent owedFromTakeOver equals no
        // generation.
        const bool provesDebtVoid = n.owedFromTakeOver == e.generation;
        if (provesDebtVoid) {
            n.owedHandBack.reset();
            n.owedFromTakeOver.reset();
        }
        return {n, {}};
    }

    Transition operator()(const Event::HandBackAnswered &e) const
    {
        RemoteTarget n = t;
        if (!currentPending<Pending::HandBack>(t, e.generation))
            return {n, {}};
        // Only the current hand-back gets here, so a repeated answer does not resume playback
        // twice.
        n.place = Place::thisDevice();
        n.pending = Pending::none();
        return {n, {Effect::resumeHere(ResumeSource::answer)}};
    }

    Transition operator()(const Event::HandBackFailed &e) const
    {
        RemoteTarget n = t;
        const auto player = currentPending<Pending::HandBack>(t, e.generation);
        if (!player)
            return {n, {}};
        n.place = Place::thisDevice();
        n.pending = Pending::none();
        // The player may still be playing the queue, so the hand-back is owed while playback
        // resumes here from the last applied state.
        n.owedHandBack = *player;
        n.owedFromTakeOver.reset();
        return {n, {Effect::resumeHere(ResumeSource::lastApplied)}};
    }

    Transition operator()(const Event::PlayerAnswered &e) const
    {
        RemoteTarget n = t;
        if (n.place == Place::player(e.deviceID))
            n.reachability = RemoteReachability::reachable;
        if (n.owedHandBack == e.deviceID) {
            // The debt is cleared before the hand-back goes out, so the player's next answer does
            // not send it again. No pending transfer is set, so the place does not change when
            // this hand-back is answered.
            n.owedHandBack.reset();
            n.owedFromTakeOver.reset();
            return {n, {Effect::sendHandBack(e.deviceID)}};
        }
        return {n, {}};
    }

    Transition operator()(const Event::Silence &e) const
    {
        RemoteTarget n = t;
        const auto player = t.place.playerID();
        // During a transfer silence changes nothing; the transfer's own answer or failure decides.
        const bool appliesToPlace = player && t.pending.kind() == Pending::Kind::none;
        if (!appliesToPlace)
            return {n, {}};
        switch (e.step) {
        case RemoteSilenceStep::askForState:
            return {n, {Effect::askForState(*player)}};
        case RemoteSilenceStep::notReachable:
            // The place stays with the player: silence alone does not bring playback back, and
            // PlayerAnswered makes the player reachable again.
            n.reachability = RemoteReachability::notReachable;
            return {n, {}};
        case RemoteSilenceStep::none:
            break;
        }
        return {n, {}};
    }

    Transition operator()(const Event::SignedOut &) const
    {
        RemoteTarget n = t;
        // Pending transfers and debts are dropped without an effect, so the player is not sent a
        // hand-back.
        reset(n);
        return {n, {}};
    }

    Transition operator()(const Event::ReturnedHere &) const
    {
        RemoteTarget n = t;
        reset(n);
        return {n, {}};
    }
};

} // namespace

std::optional<QUuid> RemoteTarget::Pending::playerID() const
{
    if (const auto *p = std::get_if<TakeOver>(&value))
        return p->deviceID;
    if (const auto *p = std::get_if<HandBack>(&value))
        return p->deviceID;
    return std::nullopt;
}

RemoteTarget::Transition RemoteTarget::reduce(const RemoteTarget &current, const Event &event)
{
    return std::visit(Reducer{current}, event.value);
}

std::vector<RemoteTarget::Effect> RemoteTarget::handle(const Event &event)
{
    // The new target is stored before the effects are returned, so a caller carrying them out
    // already sees the new generation.
    auto transition = reduce(*this, event);
    *this = transition.target;
    // A member of a local is not moved implicitly on return; without std::move the vector would be
    // copied.
    return std::move(transition.effects);
}

namespace {

std::string placeText(const RemoteChoice &place)
{
    if (const auto player = place.playerID())
        return "player(" + uuidText(*player) + ")";
    return "thisDevice";
}

} // namespace

std::string toString(const RemoteTarget &target)
{
    std::string text = "RemoteTarget(place: " + placeText(target.place);
    text += ", generation: " + std::to_string(target.generation) + ", pending: ";
    switch (target.pending.kind()) {
    case Pending::Kind::takeOver:
        // The dereference relies on the case label: a pending take-over or hand-back holds a
        // device ID, and only none gives an empty result.
        text += "takeOver(" + uuidText(*target.pending.playerID()) + ")";
        break;
    case Pending::Kind::handBack:
        text += "handBack(" + uuidText(*target.pending.playerID()) + ")";
        break;
    case Pending::Kind::none:
        text += "none";
        break;
    }
    text += ", reachability: " + std::string(toString(target.reachability));
    text += ", owedHandBack: " + (target.owedHandBack ? uuidText(*target.owedHandBack) : std::string("nil"));
    text += ", owedFromTakeOver: " +
            (target.owedFromTakeOver ? std::to_string(*target.owedFromTakeOver) : std::string("nil")) + ")";
    return text;
}

std::string toString(const RemoteTarget::Event &event)
{
    struct Printer {
        std::string operator()(const Event::Chose &e) const
        {
            return "chose(" + placeText(e.choice) + ", localPlays: " + (e.localPlays ? "true" : "false") + ")";
        }
        std::string operator()(const Event::TakeOverAnswered &e) const { return gen("takeOverAnswered", e.generation); }
        std::string operator()(const Event::TakeOverTimedOut &e) const { return gen("takeOverTimedOut", e.generation); }
        std::string operator()(const Event::TakeOverNotDelivered &e) const
        {
            return gen("takeOverNotDelivered", e.generation);
        }
        std::string operator()(const Event::HandBackAnswered &e) const { return gen("handBackAnswered", e.generation); }
        std::string operator()(const Event::HandBackFailed &e) const { return gen("handBackFailed", e.generation); }
        std::string operator()(const Event::PlayerAnswered &e) const
        {
            return "playerAnswered(" + uuidText(e.deviceID) + ")";
        }
        std::string operator()(const Event::Silence &e) const
        {
            switch (e.step) {
            case RemoteSilenceStep::none:
                return "silence(none)";
            case RemoteSilenceStep::askForState:
                return "silence(askForState)";
            case RemoteSilenceStep::notReachable:
                return "silence(notReachable)";
            }
            // Reached only for a step outside the enumeration.
            return "silence(?)";
        }
        std::string operator()(const Event::SignedOut &) const { return "signedOut"; }
        std::string operator()(const Event::ReturnedHere &) const { return "returnedHere"; }
        static std::string gen(const char *name, int64_t generation)
        {
            return std::string(name) + "(" + std::to_string(generation) + ")";
        }
    };
    return std::visit(Printer{}, event.value);
}

std::string toString(const RemoteTarget::Effect &effect)
{
    struct Printer {
        std::string operator()(const Effect::SendTakeOver &e) const
        {
            return "sendTakeOver(" + uuidText(e.deviceID) + ")";
        }
        std::string operator()(const Effect::AskForState &e) const
        {
            return "askForState(" + uuidText(e.deviceID) + ")";
        }
        std::string operator()(const Effect::SendHandBack &e) const
        {
            return "sendHandBack(" + uuidText(e.deviceID) + ")";
        }
        std::string operator()(const Effect::ResumeHere &e) const
        {
            return e.source == ResumeSource::answer ? "resumeHere(answer)" : "resumeHere(lastApplied)";
        }
        std::string operator()(const Effect::StopLocal &) const { return "stopLocal"; }
    };
    return std::visit(Printer{}, effect.value);
}

} // namespace ostrel
