// The remote-target reducer: every row of its decision table, the hand-over worked example and the
// abandoned take-over stories.
#include "OstrelCore/link/RemoteTarget.h"

#include <gtest/gtest.h>

#include <ostream>

// Rows name only the fields that differ from the initial shape; g++ 12 warns about the fields left to
// their default member initializers, which is exactly the intent here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ostrel {
// Drives the reducer that decides where playback happens: on this device or on a remote player,
// with at most one transfer pending between them. Events go in, and the changed target comes out
// together with the effects its caller has to carry out. A table checks single steps from
// hand-built states, worked examples check longer stories, and a last test runs short event
// sequences against the invariants. The generation number links them: an outcome carries the
// generation of its request, so a late one can be recognised. The printers let GoogleTest show
// targets, effects and events as text.
void PrintTo(const RemoteTarget &target, std::ostream *os)
{
    *os << toString(target);
}
// GoogleTest finds these printers by argument-dependent lookup, so they must stand in the
// namespace of the types. In the unnamed namespace below they would not be found.
void PrintTo(const RemoteTarget::Effect &effect, std::ostream *os)
{
    *os << toString(effect);
}
void PrintTo(const RemoteTarget::Event &event, std::ostream *os)
{
    *os << toString(event);
}
} // namespace ostrel

namespace ostrel {
namespace {

using Event = RemoteTarget::Event;
using Effect = RemoteTarget::Effect;
using Pending = RemoteTarget::Pending;
using Place = RemoteTarget::Place;
using ResumeSource = RemoteTarget::ResumeSource;

// Three distinct IDs, so a row shows exactly which player a place, a debt or an effect refers to.
const QUuid X = QUuid::fromString(QStringLiteral("11111111-1111-1111-1111-111111111111"));
const QUuid Y = QUuid::fromString(QStringLiteral("22222222-2222-2222-2222-222222222222"));
const QUuid P = QUuid::fromString(QStringLiteral("33333333-3333-3333-3333-333333333333"));
// Not zero, so a generation wrongly reset to its initial value shows up, and G - 1 and G - 2 can
// stand for earlier requests.
constexpr int64_t G = 7;

// A target built by name; unnamed fields keep the initial value except the generation, which is G.
struct Shape {
    // The defaults describe playback on this device with nothing pending and nothing owed.
    Place place = Place::thisDevice();
    Pending pending = Pending::none();
    RemoteReachability reachability = RemoteReachability::reachable;
    // The player that must still be told to hand back, once it answers.
    std::optional<QUuid> owedHandBack;
    // The generation of the abandoned take-over that caused the debt. It stays empty when the debt
    // comes from a hand-back that failed, since no late take-over result may cancel that one.
    std::optional<int64_t> owedFromTakeOver;
    int64_t generation = G;

    // Starts from a default target and sets all six fields, so a row's state does not depend on
    // any earlier event.
    RemoteTarget make() const
    {
        RemoteTarget t;
        t.place = place;
        t.generation = generation;
        t.pending = pending;
        t.reachability = reachability;
        t.owedHandBack = owedHandBack;
        t.owedFromTakeOver = owedFromTakeOver;
        return t;
    }
};

// One step of the table: the event is applied to "before", and both the whole resulting target and
// the effects must match.
struct Row {
    const char *name;
    Shape before;
    Event event;
    // An omitted field means the initial value, not "unchanged". A row that leaves out the debt
    // here therefore requires that the debt is gone.
    Shape after;
    // An empty list is a requirement too: the event must cause no action.
    std::vector<Effect> effects;
};

TEST(RemoteTargetTest, initialValueIsThisDeviceAtGenerationZero)
{
    // The real initial generation is 0, unlike the G that the table rows start from.
    const RemoteTarget t;
    EXPECT_EQ(t.place, Place::thisDevice());
    EXPECT_EQ(t.generation, 0);
    EXPECT_EQ(t.pending, Pending::none());
    EXPECT_EQ(t.reachability, RemoteReachability::reachable);
    EXPECT_FALSE(t.owedHandBack.has_value());
    EXPECT_FALSE(t.owedFromTakeOver.has_value());
    // This device has no player ID, so code asking for one must handle an empty result.
    EXPECT_EQ(t.place.playerID(), std::nullopt);
}

TEST(RemoteTargetTest, everyRowOfTheDecisionTable)
{
    // The second argument of a choice says whether something is playing here. It decides between a
    // take-over and simply asking the player for its state; the rows that choose this device pass
    // either value.
    const auto thisDevice = RemoteChoice::thisDevice();
    const auto player = [](QUuid id) { return RemoteChoice::player(id); };
    // Choices that take effect and the two resets raise the generation by one; results, answers
    // and silence leave it alone. Results count only when their generation and the pending
    // transfer both fit. The exception is a take-over that was not delivered: it may also cancel
    // the debt left by the same, already abandoned take-over. With G = 7, abandoning a take-over
    // records 7 as the debt's origin and moves the target to 8. A timed-out take-over still moves
    // to the player, because it may have arrived, while an undelivered one leaves playback here.
    const std::vector<Row> rows = {
        // chose(thisDevice)
        {"thisDevice while a take-over is pending abandons it and owes the player a hand-back",
         {.pending = Pending::takeOver(X)},
         Event::chose(thisDevice, true),
         {.owedHandBack = X, .owedFromTakeOver = G, .generation = G + 1},
         {}},
        {"thisDevice while a hand-back is pending changes nothing",
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         Event::chose(thisDevice, false),
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         {}},
        {"thisDevice while on this device changes nothing",
         {.owedHandBack = P},
         Event::chose(thisDevice, true),
         {.owedHandBack = P},
         {}},
        {"thisDevice from a reachable player asks it to hand back",
         {.place = Place::player(P)},
         Event::chose(thisDevice, false),
         {.place = Place::player(P), .pending = Pending::handBack(P), .generation = G + 1},
         {Effect::sendHandBack(P)}},
        {"thisDevice from an unreachable player resumes here and owes it a hand-back",
         {.place = Place::player(P), .reachability = RemoteReachability::notReachable},
         Event::chose(thisDevice, false),
         {.reachability = RemoteReachability::notReachable, .owedHandBack = P, .generation = G + 1},
         {Effect::resumeHere(ResumeSource::lastApplied)}},
        // chose(player(X))
        {"the player already chosen, nothing pending, changes nothing",
         {.place = Place::player(X)},
         Event::chose(player(X), true),
         {.place = Place::player(X)},
         {}},
        {"a player with something playing here starts a take-over and forgets any debt",
         {.owedHandBack = Y, .owedFromTakeOver = 3},
         Event::chose(player(X), true),
         {.pending = Pending::takeOver(X), .generation = G + 1},
         {Effect::sendTakeOver(X)}},
        {"a player with nothing playing here becomes the place and is asked for its state",
         {},
         Event::chose(player(X), false),
         {.place = Place::player(X), .generation = G + 1},
         {Effect::askForState(X)}},
        {"another player while one is chosen becomes the place without a transfer",
         {.place = Place::player(P), .reachability = RemoteReachability::notReachable},
         Event::chose(player(X), true),
         {.place = Place::player(X), .generation = G + 1},
         {Effect::askForState(X)}},
        {"the player again while a hand-back to it is pending cancels the hand-back",
         {.place = Place::player(X), .pending = Pending::handBack(X), .reachability = RemoteReachability::notReachable},
         Event::chose(player(X), true),
         {.place = Place::player(X), .generation = G + 1},
         {Effect::askForState(X)}},
        {"another player while a take-over is pending starts a take-over to it and owes nothing",
         {.pending = Pending::takeOver(X)},
         Event::chose(player(Y), true),
         {.pending = Pending::takeOver(Y), .generation = G + 1},
         {Effect::sendTakeOver(Y)}},
        // takeOverAnswered
        {"take-over answered at the current generation moves to the player and stops local playback",
         {.pending = Pending::takeOver(X)},
         Event::takeOverAnswered(G),
         {.place = Place::player(X)},
         {Effect::stopLocal()}},
        {"take-over answered at another generation changes nothing",
         {.pending = Pending::takeOver(X)},
         Event::takeOverAnswered(G - 1),
         {.pending = Pending::takeOver(X)},
         {}},
        {"take-over answered with nothing pending changes nothing", {}, Event::takeOverAnswered(G), {}, {}},
        // takeOverTimedOut
        {"take-over timed out moves to the player as not reachable and stops local playback",
         {.pending = Pending::takeOver(X)},
         Event::takeOverTimedOut(G),
         {.place = Place::player(X), .reachability = RemoteReachability::notReachable},
         {Effect::stopLocal()}},
        {"take-over timed out at another generation changes nothing",
         {.pending = Pending::takeOver(X)},
         Event::takeOverTimedOut(G + 1),
         {.pending = Pending::takeOver(X)},
         {}},
        // takeOverNotDelivered
        {"take-over not delivered clears the pending transfer and playback stays here",
         {.pending = Pending::takeOver(X)},
         Event::takeOverNotDelivered(G),
         {},
         {}},
        {"take-over not delivered at the current generation with a hand-back pending changes nothing",
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         Event::takeOverNotDelivered(G),
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         {}},
        {"take-over not delivered of the abandoned generation cancels the debt",
         {.owedHandBack = X, .owedFromTakeOver = G - 1},
         Event::takeOverNotDelivered(G - 1),
         {},
         {}},
        {"take-over not delivered of an unrelated generation changes nothing",
         {.owedHandBack = X, .owedFromTakeOver = G - 1},
         Event::takeOverNotDelivered(G - 2),
         {.owedHandBack = X, .owedFromTakeOver = G - 1},
         {}},
        {"take-over not delivered does not cancel a debt left by a failed hand-back",
         {.owedHandBack = X},
         Event::takeOverNotDelivered(G - 1),
         {.owedHandBack = X},
         {}},
        // handBackAnswered
        {"hand-back answered returns here and resumes from the answer",
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         Event::handBackAnswered(G),
         {},
         {Effect::resumeHere(ResumeSource::answer)}},
        {"hand-back answered at another generation changes nothing",
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         Event::handBackAnswered(G - 1),
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         {}},
        {"hand-back answered with no hand-back pending changes nothing",
         {.place = Place::player(P)},
         Event::handBackAnswered(G),
         {.place = Place::player(P)},
         {}},
        // handBackFailed
        {"hand-back failed returns here from the last applied state and owes the player",
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         Event::handBackFailed(G),
         {.owedHandBack = P},
         {Effect::resumeHere(ResumeSource::lastApplied)}},
        {"hand-back failed at another generation changes nothing",
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         Event::handBackFailed(G + 1),
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         {}},
        // playerAnswered
        {"the chosen player answering is reachable again",
         {.place = Place::player(X), .reachability = RemoteReachability::notReachable},
         Event::playerAnswered(X),
         {.place = Place::player(X)},
         {}},
        {"the owed player answering is sent its hand-back and the debt is paid",
         {.owedHandBack = X, .owedFromTakeOver = G - 1},
         Event::playerAnswered(X),
         {},
         {Effect::sendHandBack(X)}},
        {"another player answering changes nothing",
         {.place = Place::player(X), .reachability = RemoteReachability::notReachable, .owedHandBack = std::nullopt},
         Event::playerAnswered(Y),
         {.place = Place::player(X), .reachability = RemoteReachability::notReachable},
         {}},
        {"a player answering while a take-over to it is pending changes nothing",
         {.pending = Pending::takeOver(X)},
         Event::playerAnswered(X),
         {.pending = Pending::takeOver(X)},
         {}},
        // silence
        {"silence asking for state asks the chosen player",
         {.place = Place::player(P)},
         Event::silence(RemoteSilenceStep::askForState),
         {.place = Place::player(P)},
         {Effect::askForState(P)}},
        {"silence not reachable only marks the place",
         {.place = Place::player(P)},
         Event::silence(RemoteSilenceStep::notReachable),
         {.place = Place::player(P), .reachability = RemoteReachability::notReachable},
         {}},
        {"silence of step none changes nothing",
         {.place = Place::player(P)},
         Event::silence(RemoteSilenceStep::none),
         {.place = Place::player(P)},
         {}},
        {"silence on this device changes nothing", {}, Event::silence(RemoteSilenceStep::notReachable), {}, {}},
        {"silence while a hand-back is pending changes nothing",
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         Event::silence(RemoteSilenceStep::askForState),
         {.place = Place::player(P), .pending = Pending::handBack(P)},
         {}},
        {"silence while a take-over is pending changes nothing",
         {.pending = Pending::takeOver(X)},
         Event::silence(RemoteSilenceStep::notReachable),
         {.pending = Pending::takeOver(X)},
         {}},
        // resets
        {"signed out resets everything at the next generation",
         {.place = Place::player(P), .pending = Pending::handBack(P), .reachability = RemoteReachability::notReachable},
         Event::signedOut(),
         {.generation = G + 1},
         {}},
        {"returned here resets everything at the next generation, debts included",
         {.owedHandBack = X, .owedFromTakeOver = G - 1},
         Event::returnedHere(),
         {.generation = G + 1},
         {}},
        {"returned here while a take-over is pending resets it",
         {.pending = Pending::takeOver(X)},
         Event::returnedHere(),
         {.generation = G + 1},
         {}},
    };

    for (const Row &row : rows) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        RemoteTarget target = row.before.make();
        const auto effects = target.handle(row.event);
        // Compares the whole target, so a field that an event should have left alone is checked as
        // well.
        EXPECT_EQ(target, row.after.make());
        EXPECT_EQ(effects, row.effects);
        // The pure form decides the same.
        const auto transition = RemoteTarget::reduce(row.before.make(), row.event);
        // The pure form gets a newly built "before", because the call above has already changed
        // its own target.
        EXPECT_EQ(transition.target, row.after.make());
        EXPECT_EQ(transition.effects, row.effects);
    }
}

TEST(RemoteTargetTest, handOverAndTakeBackWorkedExample)
{
    RemoteTarget t;
    // The place stays on this device while the take-over is pending, so local playback goes on
    // until its result is known.
    EXPECT_EQ(t.handle(Event::chose(RemoteChoice::player(X), true)), std::vector{Effect::sendTakeOver(X)});
    // The first choice moves the generation from 0 to 1, which is the number the answer below has
    // to carry.
    EXPECT_EQ(t.generation, 1);
    EXPECT_EQ(t.pending, Pending::takeOver(X));
    EXPECT_EQ(t.place, Place::thisDevice());

    // Only now does the place move, and local playback is stopped in the same step.
    EXPECT_EQ(t.handle(Event::takeOverAnswered(1)), std::vector{Effect::stopLocal()});
    EXPECT_EQ(t.place, Place::player(X));
    EXPECT_EQ(t.pending, Pending::none());
    EXPECT_EQ(t.reachability, RemoteReachability::reachable);

    // Taking playback back works the same way round: the place remains X until the hand-back is
    // settled, and the request gets generation 2.
    EXPECT_EQ(t.handle(Event::chose(RemoteChoice::thisDevice(), true)), std::vector{Effect::sendHandBack(X)});
    EXPECT_EQ(t.generation, 2);
    EXPECT_EQ(t.pending, Pending::handBack(X));
    EXPECT_EQ(t.place, Place::player(X));

    // The late answer of the first take-over is ignored.
    const RemoteTarget beforeLateAnswer = t;
    // Generation 1 no longer matches the current 2, and the pending transfer is a hand-back, so
    // nothing may change.
    EXPECT_TRUE(t.handle(Event::takeOverAnswered(1)).empty());
    EXPECT_EQ(t, beforeLateAnswer);

    // Playback resumes from the player's own answer. The last applied state is the fallback for a
    // hand-back that fails or a player that is not reachable.
    EXPECT_EQ(t.handle(Event::handBackAnswered(2)), std::vector{Effect::resumeHere(ResumeSource::answer)});
    EXPECT_EQ(t.place, Place::thisDevice());
    EXPECT_EQ(t.pending, Pending::none());
    // Settling a transfer does not raise the generation; starting one does.
    EXPECT_EQ(t.generation, 2);
    EXPECT_FALSE(t.owedHandBack.has_value());
}

TEST(RemoteTargetTest, abandonedTakeOverDebtIsVoidedWhenItProvesUndelivered)
{
    RemoteTarget t;
    t.handle(Event::chose(RemoteChoice::player(X), true));
    // Saved now, because the next choice raises the generation from 1 to 2 while the debt keeps
    // pointing at 1.
    const int64_t takeOverGeneration = t.generation;
    // No effect is sent at this point. Whether X received the take-over is still unknown, so the
    // hand-back is only noted as owed.
    EXPECT_TRUE(t.handle(Event::chose(RemoteChoice::thisDevice(), true)).empty());
    EXPECT_EQ(t.owedHandBack, X);
    EXPECT_EQ(t.owedFromTakeOver, takeOverGeneration);

    // The take-over's outcome arrives late: its answer changes nothing, its non-delivery clears the debt.
    EXPECT_TRUE(t.handle(Event::takeOverAnswered(takeOverGeneration)).empty());
    // An answer proves that X did receive the take-over, so the debt has to stand.
    EXPECT_EQ(t.owedHandBack, X);
    EXPECT_TRUE(t.handle(Event::takeOverNotDelivered(takeOverGeneration)).empty());
    EXPECT_FALSE(t.owedHandBack.has_value());
    // The origin goes with the debt; left behind, it would break the rule that it exists only
    // together with an owed player.
    EXPECT_FALSE(t.owedFromTakeOver.has_value());
    // With the debt gone, an answer from X must not trigger a hand-back for a transfer that never
    // reached it.
    EXPECT_TRUE(t.handle(Event::playerAnswered(X)).empty());
}

TEST(RemoteTargetTest, abandonedTakeOverDebtIsPaidWhenThePlayerAnswers)
{
    // Starts like the previous story, but here the take-over's own result never arrives.
    RemoteTarget t;
    t.handle(Event::chose(RemoteChoice::player(X), true));
    t.handle(Event::chose(RemoteChoice::thisDevice(), true));
    // A later choice of this device keeps the debt.
    EXPECT_TRUE(t.handle(Event::chose(RemoteChoice::thisDevice(), false)).empty());
    // Choosing this device while already on it is not a new decision, so it neither repeats nor
    // clears what is owed.
    EXPECT_EQ(t.owedHandBack, X);

    // Two choices took effect and the third changed nothing, so this is 2.
    const int64_t generation = t.generation;
    // The debt is cleared in the same step that sends the hand-back, before its outcome is known.
    EXPECT_EQ(t.handle(Event::playerAnswered(X)), std::vector{Effect::sendHandBack(X)});
    EXPECT_FALSE(t.owedHandBack.has_value());
    // Paying a debt does not move the place or the generation.
    EXPECT_EQ(t.place, Place::thisDevice());
    EXPECT_EQ(t.generation, generation);
    // A further answer from X finds no debt, so the hand-back goes out once and not with every
    // answer.
    EXPECT_TRUE(t.handle(Event::playerAnswered(X)).empty());
}

// Covers combinations that the table does not spell out. Choosing Y, then this device, then a
// failed hand-back at generation 2 leaves a debt to Y, for example.
TEST(RemoteTargetTest, invariantsHoldOverEveryEventSequence)
{
    // Every sequence of three events from a small alphabet keeps the documented invariants.
    const std::vector<Event> alphabet = {
        Event::chose(RemoteChoice::thisDevice(), true),
        Event::chose(RemoteChoice::player(X), true),
        Event::chose(RemoteChoice::player(Y), false),
        Event::takeOverAnswered(1),
        Event::takeOverTimedOut(1),
        Event::takeOverNotDelivered(1),
        Event::takeOverNotDelivered(2),
        Event::handBackAnswered(2),
        Event::handBackFailed(2),
        Event::handBackFailed(3),
        Event::playerAnswered(X),
        Event::silence(RemoteSilenceStep::notReachable),
        Event::signedOut(),
    };
    // Checks relations between the fields, not exact values, so it applies to whatever state a
    // sequence reaches. The printed target shows which state broke a rule.
    const auto checkInvariants = [](const RemoteTarget &t) {
        // A take-over is only pending while playback is still on this device; the place moves when
        // it is settled.
        if (t.pending.kind() == Pending::Kind::takeOver) {
            EXPECT_EQ(t.place, Place::thisDevice()) << toString(t);
        }
        // A hand-back is only pending with the player that is the current place, so comparing the
        // two IDs also rules out this device as the place.
        if (t.pending.kind() == Pending::Kind::handBack) {
            EXPECT_EQ(t.place.playerID(), t.pending.playerID()) << toString(t);
        }
        // A debt exists only while playback is here and idle as to transfers. Choosing a player
        // must therefore clear it, or a later answer could send a hand-back to the player just
        // chosen.
        if (t.owedHandBack) {
            EXPECT_EQ(t.place, Place::thisDevice()) << toString(t);
            EXPECT_EQ(t.pending, Pending::none()) << toString(t);
        }
        // The reverse does not hold: a debt from a failed hand-back has no take-over behind it.
        if (t.owedFromTakeOver) {
            EXPECT_TRUE(t.owedHandBack.has_value()) << toString(t);
        }
    };
    // Thirteen events in three places make 13 * 13 * 13 = 2197 sequences, including those that
    // repeat an event.
    for (const Event &a : alphabet) {
        for (const Event &b : alphabet) {
            for (const Event &c : alphabet) {
                // Each sequence starts again from the initial target at generation 0, which is why
                // the results in the alphabet carry small numbers such as 1 and 2.
                RemoteTarget t;
                for (const Event *e : {&a, &b, &c}) {
                    const int64_t before = t.generation;
                    const auto effects = t.handle(*e);
                    // One event asks for at most one action, so a caller never has to order
                    // several effects of a step.
                    EXPECT_LE(effects.size(), 1u);
                    // The generation may stay or grow but never fall. If it could fall, a late
                    // result might match a newer request that reused its number.
                    EXPECT_GE(t.generation, before);
                    // Runs after every event and not just at the end, so a broken state in the
                    // middle cannot be hidden by a later reset.
                    checkInvariants(t);
                }
            }
        }
    }
}

} // namespace
} // namespace ostrel
