// The Player as a play-on controller, over a link and a browser driven by hand: choosing a player,
// handing the queue over and taking it back, command jobs and their outcomes, browsing, connections,
// the speaker-mode command, mirroring the chosen player's state, and the teardown.
#include "tests/playback/PlayerFixture.h"
#include "tests/playback/RemoteFakes.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Action = PlayerCommand::Action;
using Kind = PlayerCommand::Action::Kind;
using Reply = FakeRemoteLink::Reply;

// Two fixed ids stand for two players. They must differ, because several tests show that news from
// one leaves the other's connection, target or owed hand-back alone.
const QUuid kitchen{QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}")};
const QUuid study{QStringLiteral("{bbbbbbbb-0000-0000-0000-000000000002}")};
// Goes in when the services start and is stamped on each pushed state. A state carrying another
// tag is ignored, so a test that changes one of the two has to change the other.
const std::string accountTag = "00112233AABBCCDD";

class PlayerRemoteTest : public PlayerFixture {
protected:
    // Builds a new player around whatever link and browser the members hold at that moment. A test
    // that wants a fresh link therefore replaces the member before calling this, not after.
    void startRemote()
    {
        makePlayer();
        player->startRemoteServices(players, link, accountTag);
    }

    // The state of a player holding tracks with those numbers (tokens entryToken(n)), the current one
    // 30 s in; each state is sent a second after the one before.
    PlayerState stateOf(const QUuid &device, const std::vector<int> &numbers, std::optional<int> current,
                        bool playing = true)
    {
        PlayerState state;
        state.version = remoteProtocolVersion;
        state.deviceID = device;
        // The queue is made present even when there are no numbers, so an empty list means the
        // player holds an empty queue. A test that wants a state saying nothing about its queue
        // resets this field itself, which the mirror treats differently.
        state.queue.emplace();
        for (const int n : numbers) {
            state.queue->push_back(RemoteEntry{entryToken(n), track(n)});
            // Scripts an answer of no lyrics for each track in the state, so that a lyrics request
            // for a mirrored track finds one. It goes to the server held now, so a test that swaps
            // the server must do so before building states.
            server->answer("lyrics t" + std::to_string(n), std::optional<Lyrics>());
        }
        // The revision is the same in every state built here, so two states with different queues
        // still carry equal revisions. A test that means the queue to have moved on without
        // sending it sets a higher one.
        state.queueRevision = 1;
        if (current)
            state.currentToken = entryToken(*current);
        // Elapsed time is paired with the fixture's present moment, so a mirrored position reads
        // 30 as long as that clock has not moved.
        state.elapsed = 30;
        state.elapsedAt = now;
        state.isPlaying = playing;
        state.playerName = "Kitchen";
        // The stamp comes from the order of building, not of pushing: the first state gets 2001,
        // the next 2002. A state built early and pushed after a later one would count as out of
        // date and be ignored, so build states in the order they are to arrive.
        state.sentAt = Date{double(++m_sent)};
        return state;
    }

    // Wraps a state as the link would deliver it, with the generation of the target at the time of
    // the call. A state may be built before a choice and wrapped after it, but one wrapped too
    // early carries an old generation and is dropped.
    ReceivedPlayerState pushed(PlayerState state)
    {
        const QUuid device = state.deviceID;
        return ReceivedPlayerState{device, player->remoteTarget().generation, accountTag, std::move(state)};
    }

    void push(PlayerState state)
    {
        link->push(RemoteLinkEvent::state(pushed(std::move(state))));
        turns();
    }

    // Lets posted work (scheduled effects, resumed waiters, browse updates) run.
    static void turns()
    {
        // One pass is not enough, since a waiter resumed in one pass can post work for the next.
        // The count is a fixed bound rather than a condition, so a test that waits for a
        // particular send uses runEventsUntil instead.
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents();
    }

    // Chooses the device while nothing plays here; it answers the question for its state with `state`.
    void chooseIdle(const QUuid &device, const PlayerState &state)
    {
        // The state is captured by copy, and only the question for the state is answered. If the
        // choice sent any other command, it would get no reply from here.
        link->respond = [state](const PlayerCommand &command, const QUuid &) -> std::optional<Reply> {
            if (command.action.kind() == Kind::askForState)
                return state;
            return std::nullopt;
        };
        awaitBlocking(player->choose(RemoteChoice::player(device)));
        // Clearing the responder leaves later commands unanswered until the test answers or fails
        // them. Tests that count held sends after this call depend on it, and the others install
        // their own responder.
        link->respond = nullptr;
        turns();
    }

    // A streamed album of n tracks playing here with its services started.
    void playHere(int n)
    {
        // The album is served before play asks for it, and the services start before playback, so
        // the player already has its link when a test chooses a device. The closing settle lets
        // the start finish before the test looks at the engine.
        serve(album(n));
        startRemote();
        play(album(n));
        settle();
    }

    // Lists the entry ids in queue order, so comparing with entryTokens checks both which entries
    // are mirrored and their order. Autoplay suggestions are kept apart from the queue and do not
    // show up here.
    std::vector<QUuid> queueTokens() const
    {
        std::vector<QUuid> tokens;
        for (const auto &entry : player->queue())
            tokens.push_back(entry.id);
        return tokens;
    }

    // Looks through every command recorded since the record was last cleared, so a stop from the
    // setup would count too. Clear the commands first when only the step under test matters.
    bool engineStopped() const
    {
        const auto &commands = engine->commands();
        return std::find(commands.begin(), commands.end(), "stop") != commands.end();
    }

    // Held as shared pointers because the player is given them as well, and because the tests that
    // loop over cases swap in a fresh link so its recorded sends and connects start empty.
    std::shared_ptr<FakeRemoteLink> link = std::make_shared<FakeRemoteLink>();
    std::shared_ptr<FakeRemotePlayers> players = std::make_shared<FakeRemotePlayers>();

private:
    int64_t m_sent = 2000;
};

// --- services, choosing, connections ------------------------------------------------------------------

TEST_F(PlayerRemoteTest, aSecondStartKeepsTheFirstServices)
{
    startRemote();
    auto otherLink = std::make_shared<FakeRemoteLink>();
    // The link and the tag both differ from the first start, so a replacement of either would
    // show: the link by a connect recorded on it, the tag by the kitchen's state no longer being
    // mirrored.
    player->startRemoteServices(std::make_shared<FakeRemotePlayers>(), otherLink, "FFFFFFFFFFFFFFFF");
    chooseIdle(kitchen, stateOf(kitchen, {1, 2}, 1));
    EXPECT_TRUE(otherLink->connects.empty());
    ASSERT_FALSE(link->connects.empty());
    // The first tag is the one states are checked against.
    EXPECT_EQ(queueTokens(), entryTokens({1, 2}));
}

// With nothing playing here there is no queue to hand over, so the choice only asks for the
// player's state. The mirrored fields are each given a value other than a plain default where
// possible, so that a field left uncopied would fail.
TEST_F(PlayerRemoteTest, choosingAPlayerWhileNothingPlaysAsksForItsStateAndMirrorsIt)
{
    startRemote();
    EXPECT_FALSE(player->isRemote());
    auto state = stateOf(kitchen, {1, 2, 3}, 2);
    state.repeatMode = RepeatMode::all;
    state.shuffle = true;
    state.context = PlayContext{"Album", HistorySubject::album(ItemID::jellyfin("a"))};
    state.autoplayPreview = {RemoteEntry{entryToken(9), track(9)}};
    chooseIdle(kitchen, state);
    EXPECT_TRUE(player->isRemote());
    EXPECT_EQ(link->sentKinds(), std::vector<Kind>{Kind::askForState});
    // The connection is opened under the generation of the target it serves. The test compares the
    // link's record and the player's own table with it, since a mismatch would make states from
    // that connection look like those of an earlier choice.
    const auto generation = player->remoteTarget().generation;
    EXPECT_EQ(link->connects.front(), std::make_pair(kitchen, generation));
    EXPECT_EQ(player->remoteConnections().at(kitchen), generation);
    EXPECT_FALSE(engineStopped());
    EXPECT_EQ(queueTokens(), entryTokens({1, 2, 3}));
    // The index is the place of the current token in the mirrored queue: token 2 in the queue 1,
    // 2, 3 stands at index 1. The suggestion with token 9 is not part of that queue and is checked
    // on its own below.
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    ASSERT_EQ(player->autoplayUpcoming().size(), 1u);
    EXPECT_TRUE(player->autoplayUpcoming()[0].isAutoplay);
    EXPECT_TRUE(player->shuffle());
    EXPECT_EQ(player->repeatMode(), RepeatMode::all);
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Album"));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->position(), 30);
    EXPECT_EQ(player->speakerModes().at(kitchen), false);
    // The browser runs while a player is chosen.
    EXPECT_TRUE(player->isBrowsing());
}

TEST_F(PlayerRemoteTest, theQueueHandedToAChosenPlayerStopsThisDeviceOnlyWhenItAnswersOrMayHaveTakenIt)
{
    // How the take-over send ends, and what this device then does.
    struct Case {
        std::string name;
        std::optional<Reply> reply; // none: the connection fails
        bool remote;
        bool stopsHere;
        RemoteReachability reachability;
    };
    // The rule in the table is that this device falls silent once the other may be playing. A
    // timeout leaves that open, so it stops here and keeps the target, marked not reachable. When
    // the command surely did not arrive, the target comes back and playback here goes on
    // untouched.
    const std::vector<Case> cases{
        {"answered", Reply(PlayerState{}), true, true, RemoteReachability::reachable},
        {"timed out", Reply(RemoteLinkError::Kind::timedOut), true, true, RemoteReachability::notReachable},
        // A player that cannot play the queue answers with no state: the link reports the command
        // rejected, so it was not delivered and this device plays on.
        {"rejected", Reply(RemoteLinkError::Kind::notDelivered), false, false, RemoteReachability::reachable},
        {"no connection", std::nullopt, false, false, RemoteReachability::reachable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh fakes keep one case's commands and sends out of the next. They must be in place
        // before playHere, which builds the player from them.
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        link = std::make_shared<FakeRemoteLink>();
        playHere(3);
        const auto queueBefore = player->queue();
        // Sets up what the hand-over must carry: the current entry has started and 12 seconds of
        // it were heard, so the handoff is expected to hold index 0, position 12 and an entry
        // already counted.
        emitAndSettle([&] { engine->emitStarted(player->window().front().token); });
        engine->setAudibleSeconds(12);
        // The setup's own engine commands are dropped here, so a stop found afterwards can only
        // come from the hand-over.
        engine->clearCommands();
        if (!c.reply)
            link->failingConnects.insert(kitchen);
        // The empty state in the table only marks the answered case. The real answer needs the
        // tokens of the queue playing here, which exist only now, so a copy of the reply is filled
        // in and the table stays as it is.
        std::optional<Reply> reply = c.reply;
        if (reply && std::holds_alternative<PlayerState>(*reply)) {
            // The player plays the handed queue under the same tokens.
            auto answer = stateOf(kitchen, {}, std::nullopt);
            answer.queue->clear();
            for (const auto &entry : queueBefore)
                answer.queue->push_back(RemoteEntry{entry.id, entry.track});
            answer.currentToken = queueBefore[0].id;
            reply = answer;
        }
        link->respond = [&](const PlayerCommand &, const QUuid &) { return reply; };
        awaitBlocking(player->choose(RemoteChoice::player(kitchen)));
        turns();
        if (c.reply) {
            ASSERT_EQ(link->sent.size(), 1u);
            const auto &sent = link->sent[0].command.action;
            ASSERT_EQ(sent.kind(), Kind::takeOver);
            const auto &handoff = std::get<Action::TakeOver>(sent.value)._0;
            EXPECT_EQ(handoff.entries.size(), 3u);
            EXPECT_EQ(handoff.currentIndex, std::optional<int64_t>(0));
            EXPECT_EQ(handoff.position, 12);
            EXPECT_TRUE(handoff.currentCounted);
        } else {
            EXPECT_TRUE(link->sent.empty());
        }
        EXPECT_EQ(player->isRemote(), c.remote);
        EXPECT_EQ(engineStopped(), c.stopsHere);
        EXPECT_EQ(player->remoteTarget().pending, RemoteTarget::Pending::none());
        EXPECT_EQ(player->remoteReachability(), c.reachability);
        // The window holds what is loaded in the engine here, so it must be empty exactly when
        // this device stopped. The queue itself is the same in every case, because the answering
        // player keeps the tokens it was handed.
        EXPECT_EQ(player->window().empty(), c.stopsHere);
        EXPECT_EQ(player->queue(), queueBefore);
        if (!c.remote) {
            // Connections follow the target again.
            EXPECT_TRUE(player->remoteConnections().empty());
            EXPECT_EQ(link->disconnects, std::vector<QUuid>{kitchen});
        }
        // The player goes before the next case replaces the fakes, and before the local reply that
        // the responder refers to leaves scope. Running the events once more lets work it had
        // posted finish while both still exist.
        player.reset();
        turns();
    }
}

TEST_F(PlayerRemoteTest, choosingThisDeviceBeforeTheConnectionOpensSendsNoTakeOver)
{
    playHere(2);
    link->holdConnects = true;
    // The task runs up to its first wait as soon as it is called, so the pending take-over can be
    // seen on the next line although nothing has been awaited yet.
    auto choosing = player->choose(RemoteChoice::player(kitchen));
    EXPECT_EQ(player->remoteTarget().pending, RemoteTarget::Pending::takeOver(kitchen));
    awaitBlocking(player->choose(RemoteChoice::thisDevice()));
    // The abandoned take-over leaves a hand-back owed until its connect is given up.
    EXPECT_EQ(player->remoteTarget().owedHandBack, std::optional(kitchen));
    // Each release is followed by a round of events, so the waiter it resumes can act and, if need
    // be, ask for another connection. The loop ends once there is no held connect left to release.
    while (link->releaseConnect(true))
        turns();
    awaitBlocking(std::move(choosing));
    turns();
    // The kitchen never received the queue, so there is nothing to take back from it: neither a
    // take-over nor a hand-back goes out, and the owed hand-back is simply cleared.
    EXPECT_TRUE(link->sent.empty());
    EXPECT_FALSE(player->isRemote());
    EXPECT_FALSE(player->remoteTarget().owedHandBack);
    EXPECT_FALSE(engineStopped());
}

// Here the take-over has already been sent when the user changes their mind, so it cannot be
// withdrawn. Once the late answer shows that the player took the queue, a hand-back has to follow,
// or both devices would go on playing.
TEST_F(PlayerRemoteTest, aTakeOverAnsweredAfterChoosingThisDeviceAgainIsTakenBack)
{
    playHere(2);
    auto choosing = player->choose(RemoteChoice::player(kitchen));
    turns();
    ASSERT_EQ(link->heldSends(), 1u);
    awaitBlocking(player->choose(RemoteChoice::thisDevice()));
    auto late = stateOf(kitchen, {1, 2}, 1);
    // Installed before the late answer is released, because handling that answer leads to the
    // hand-back, which then needs a reply of its own. The take-over is already held and is
    // answered by hand on the next line.
    link->respond = [](const PlayerCommand &, const QUuid &) { return std::optional<Reply>(PlayerState{}); };
    link->answer(late);
    awaitBlocking(std::move(choosing));
    // The hand-back is not part of what the choosing task waits for, so the test runs events until
    // the second send shows up instead of relying on the task having ended.
    ASSERT_TRUE(runEventsUntil([&] { return link->sent.size() == 2; }));
    EXPECT_EQ(link->sentKinds(), (std::vector<Kind>{Kind::takeOver, Kind::handBack}));
    // The late answer is not mirrored and this device keeps playing.
    EXPECT_FALSE(player->isRemote());
    EXPECT_FALSE(player->remoteState());
    EXPECT_FALSE(engineStopped());
    EXPECT_FALSE(player->remoteTarget().owedHandBack);
}

TEST_F(PlayerRemoteTest, takingTheQueueBackResumesHereFromTheAnswer)
{
    serve(album(3));
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1, 2, 3}, 2));
    // The answer differs from the mirrored state in its current entry, its elapsed time and in
    // being paused. Resuming from the old state would give index 1, playing at 30, so the checks
    // below tell the two apart.
    auto answer = stateOf(kitchen, {1, 2, 3}, 3, false);
    answer.elapsed = 41;
    link->respond = [&](const PlayerCommand &command, const QUuid &) -> std::optional<Reply> {
        if (command.action.kind() == Kind::handBack)
            return answer;
        return std::nullopt;
    };
    awaitBlocking(player->choose(RemoteChoice::thisDevice()));
    turns();
    EXPECT_EQ(link->sentKinds(), (std::vector<Kind>{Kind::askForState, Kind::handBack}));
    EXPECT_FALSE(player->isRemote());
    EXPECT_FALSE(player->remoteState());
    EXPECT_EQ(queueTokens(), entryTokens({1, 2, 3}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(2));
    // The answer's current entry is the last of three, so there is no following entry to load and
    // the window holds it alone.
    ASSERT_EQ(player->window().size(), 1u);
    const auto load = std::find_if(engine->commands().begin(), engine->commands().end(),
                                   [](const std::string &command) { return command.starts_with("load "); });
    ASSERT_NE(load, engine->commands().end());
    // The paused flag and the 41 seconds both come from the player's answer: this device loads the
    // entry at the place where the other one left it and does not start it by itself.
    EXPECT_EQ(*load, "load " + player->window().front().token.rawValue + " 0 pause 41");
    // The player counted the current entry already.
    EXPECT_EQ(player->alreadyCountedEntry(), std::optional(entryToken(3)));
    EXPECT_TRUE(player->remoteConnections().empty());
    EXPECT_FALSE(player->isBrowsing());
}

// Taking the queue back must work even when the other player cannot be reached, so this device
// resumes from the last state it mirrored. The hand-back stays owed, after a timeout too, because
// nothing confirmed that the player let go of the queue.
TEST_F(PlayerRemoteTest, aFailedTakeBackResumesFromTheLastStateAndAsksAgainWhenThePlayerIsHeard)
{
    struct Case {
        std::string name;
        bool connects;
        std::optional<RemoteLinkError::Kind> failure;
    };
    const std::vector<Case> cases{
        {"no connection", false, std::nullopt},
        {"not delivered", true, RemoteLinkError::Kind::notDelivered},
        {"timed out", true, RemoteLinkError::Kind::timedOut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_shared<FakeAudioEngine>();
        link = std::make_shared<FakeRemoteLink>();
        serve(album(3));
        startRemote();
        chooseIdle(kitchen, stateOf(kitchen, {1, 2, 3}, 2));
        // Set only after the first choice, which needs its own connection to succeed for there to
        // be a mirrored state to fall back on.
        if (!c.connects)
            link->failingConnects.insert(kitchen);
        link->respond = [&](const PlayerCommand &, const QUuid &) -> std::optional<Reply> {
            return c.failure.value_or(RemoteLinkError::Kind::notDelivered);
        };
        awaitBlocking(player->choose(RemoteChoice::thisDevice()));
        turns();
        EXPECT_FALSE(player->isRemote());
        EXPECT_EQ(player->remoteTarget().owedHandBack, std::optional(kitchen));
        EXPECT_EQ(queueTokens(), entryTokens({1, 2, 3}));
        EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
        ASSERT_FALSE(player->window().empty());
        // The owed player is still connected and browsed for.
        EXPECT_TRUE(player->remoteConnections().contains(kitchen));
        EXPECT_TRUE(player->isBrowsing());

        // When the player is heard from, the hand-back goes again; its answer changes nothing here.
        link->failingConnects.clear();
        // Counted afresh in each case, since a connection that failed and a command that failed
        // need not leave the same number of sends behind.
        const size_t sentBefore = link->sent.size();
        link->respond = [&](const PlayerCommand &, const QUuid &) -> std::optional<Reply> {
            // Built when the hand-back arrives, so its stamp is later than that of the pushed
            // state. Its queue is empty, so if the answer were applied here the queue revision
            // checked below would move.
            return stateOf(kitchen, {}, std::nullopt);
        };
        const auto queueRevision = player->queueRevision();
        // This state serves only as a sign of life from the owed player. Its entries 5 and 6 must
        // not reach the queue here, which this device has been playing on its own since the failed
        // take-back.
        push(stateOf(kitchen, {5, 6}, 5));
        ASSERT_TRUE(runEventsUntil([&] { return link->sent.size() > sentBefore; }));
        turns();
        EXPECT_EQ(link->sent.back().command.action.kind(), Kind::handBack);
        EXPECT_FALSE(player->remoteTarget().owedHandBack);
        EXPECT_EQ(player->queueRevision(), queueRevision);
        EXPECT_TRUE(player->remoteConnections().empty());
        player.reset();
        turns();
    }
}

TEST_F(PlayerRemoteTest, resumingFromAStateWhoseCurrentEntryIsNotInItsQueueEmptiesTheMirror)
{
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1, 2}, 1));
    link->respond = [&](const PlayerCommand &, const QUuid &) -> std::optional<Reply> {
        // Token 7 is in neither the answered queue nor the mirrored one, so there is no entry to
        // resume from. The queue is then emptied rather than started at some other track.
        return stateOf(kitchen, {1, 2}, 7);
    };
    int queueSignals = 0;
    // Connected after the first mirroring, so only the change made by coming back is counted. One
    // signal and one revision step are expected: the queue is emptied once, not replaced and then
    // emptied.
    QObject::connect(player.get(), &Player::queueChanged, [&] { ++queueSignals; });
    const auto revision = player->queueRevision();
    awaitBlocking(player->choose(RemoteChoice::thisDevice()));
    EXPECT_FALSE(player->isRemote());
    EXPECT_TRUE(player->queue().empty());
    EXPECT_EQ(queueSignals, 1);
    EXPECT_EQ(player->queueRevision(), revision + 1);
    EXPECT_FALSE(player->currentIndex());
    EXPECT_TRUE(player->window().empty());
}

TEST_F(PlayerRemoteTest, handingBackWhileControllingAnotherPlayerReturnsTheTargetHereFirst)
{
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1, 2}, 1));
    ASSERT_TRUE(player->isRemote());
    // The checks follow with no events run in between, so the target, the mirrored queue and the
    // connections must all be reset by the time this call returns.
    player->handBack();
    EXPECT_FALSE(player->isRemote());
    EXPECT_EQ(player->remoteTarget().pending, RemoteTarget::Pending::none());
    EXPECT_FALSE(player->remoteState());
    EXPECT_TRUE(player->queue().empty());
    EXPECT_TRUE(player->remoteConnections().empty());
}

// --- link events and browsing -----------------------------------------------------------------------

TEST_F(PlayerRemoteTest, onlyTheChosenPlayerGoingSilentMarksTheTargetNotReachable)
{
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1}, 1));
    struct Case {
        QUuid device;
        RemoteReachability reported;
        RemoteReachability expected;
    };
    // The rows run in order on one player and build on each other. The last row reports the same
    // as the second but expects the opposite, because by then the kitchen has been marked not
    // reachable.
    const std::vector<Case> cases{
        {study, RemoteReachability::notReachable, RemoteReachability::reachable},
        {kitchen, RemoteReachability::reachable, RemoteReachability::reachable},
        {kitchen, RemoteReachability::notReachable, RemoteReachability::notReachable},
        // A reachable report does not bring it back; the player's next state does.
        {kitchen, RemoteReachability::reachable, RemoteReachability::notReachable},
    };
    for (const auto &c : cases) {
        link->push(RemoteLinkEvent::reachability(c.device, c.reported));
        turns();
        EXPECT_EQ(player->remoteReachability(), c.expected);
    }
    push(stateOf(kitchen, {1}, 1));
    EXPECT_EQ(player->remoteReachability(), RemoteReachability::reachable);
}

TEST_F(PlayerRemoteTest, theBrowserRunsWhileAChooserIsOpen)
{
    players->publish({{RemotePlayerInfo{"Kitchen", kitchen}}, true});
    startRemote();
    EXPECT_FALSE(player->isBrowsing());
    struct Step {
        std::function<void()> act;
        bool browsing;
        int64_t requests;
    };
    // Requests are counted, so two openings need two closings before the browser stops, while one
    // stream serves them all. The fifth step closes once too often: the count stays at 0, so the
    // opening after it gives 1 and the browser runs.
    const std::vector<Step> steps{
        {[&] { player->beginBrowsing(); }, true, 1}, {[&] { player->beginBrowsing(); }, true, 2},
        {[&] { player->endBrowsing(); }, true, 1},   {[&] { player->endBrowsing(); }, false, 0},
        {[&] { player->endBrowsing(); }, false, 0},  {[&] { player->beginBrowsing(); }, true, 1},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        turns();
        EXPECT_EQ(player->isBrowsing(), steps[i].browsing) << i;
        EXPECT_EQ(players->openStreams(), steps[i].browsing ? 1 : 0) << i;
        EXPECT_EQ(player->browseRequests(), steps[i].requests) << i;
        // What was found and the denied flag last only as long as the browsing. When the last
        // request ends both are cleared, so a closed browser never shows an old list.
        EXPECT_EQ(player->remoteFound().size(), steps[i].browsing ? 1u : 0u) << i;
        EXPECT_EQ(player->localNetworkDenied(), steps[i].browsing) << i;
    }
    // The last step left the browser open, so this second publication reaches the player through
    // the stream already running, without another request.
    players->publish({{RemotePlayerInfo{"Kitchen", kitchen}, RemotePlayerInfo{"Study", study}}, false});
    turns();
    EXPECT_EQ(player->remoteFound().size(), 2u);
    EXPECT_FALSE(player->localNetworkDenied());
}

TEST_F(PlayerRemoteTest, theChosenPlayerStaysListedOnceWithItsReachabilityAndSpeakerMode)
{
    players->publish({{RemotePlayerInfo{"Kitchen", kitchen}, RemotePlayerInfo{"Study", study}}, false});
    startRemote();
    auto state = stateOf(kitchen, {1}, 1);
    state.speakerMode = true;
    chooseIdle(kitchen, state);
    link->push(RemoteLinkEvent::reachability(kitchen, RemoteReachability::notReachable));
    turns();
    auto listed = player->remotePlayers();
    ASSERT_EQ(listed.size(), 2u);
    // The browser still finds the kitchen, yet the entry shows what the link reported about the
    // chosen player. The study has sent no state, so its speaker mode stays unset instead of
    // reading as off.
    EXPECT_EQ(listed[0].reachability, RemoteReachability::notReachable);
    EXPECT_EQ(listed[0].speakerMode, std::optional(true));
    EXPECT_EQ(listed[1].reachability, RemoteReachability::reachable);
    EXPECT_FALSE(listed[1].speakerMode);
    // The browser loses the chosen player: it is listed from its last state.
    players->publish({{RemotePlayerInfo{"Study", study}}, false});
    turns();
    listed = player->remotePlayers();
    ASSERT_EQ(listed.size(), 2u);
    // The players the browser found come first and the chosen one is added after them, so the
    // kitchen moves from place 0 to place 1 and takes its name from its last state.
    EXPECT_EQ(listed[1], (RemotePlayerInfo{"Kitchen", kitchen, RemoteReachability::notReachable, true}));
    EXPECT_EQ(player->currentRemotePlayer(), listed[1]);
}

// --- command jobs -------------------------------------------------------------------------------------

TEST_F(PlayerRemoteTest, anAwaitedSendEndsAsTheLinkSaysAndAnAnswerIsMirroredBeforeTheCallerGoesOn)
{
    struct Case {
        std::string name;
        Reply reply;
        RemoteSendOutcome outcome;
    };
    const std::vector<Case> cases{
        {"answered", Reply(PlayerState{}), RemoteSendOutcome::answered},
        {"timed out", Reply(RemoteLinkError::Kind::timedOut), RemoteSendOutcome::mayHaveRun},
        {"not delivered", Reply(RemoteLinkError::Kind::notDelivered), RemoteSendOutcome::dropped},
    };
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1}, 1));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = c.reply;
        // The table's empty state only marks the case. The real answer is built here so that its
        // stamp is later than the states before it, as an older one would not be mirrored.
        if (std::holds_alternative<PlayerState>(reply))
            reply = stateOf(kitchen, {4, 5}, 5);
        link->respond = [&](const PlayerCommand &, const QUuid &) { return std::optional(reply); };
        std::optional<std::vector<QUuid>> seenByCaller;
        // The closure is a named local because the coroutine reads its captures through it after
        // resuming. A temporary closure would be gone by then.
        auto send = [&]() -> QCoro::Task<void> {
            Action next{Action::Next{}};
            const auto outcome = co_await player->sendToPlayerAndWait(std::move(next));
            EXPECT_EQ(outcome, c.outcome);
            // Read directly after the await, with no events run in between. The tokens can only
            // match if the answer was mirrored before the caller was resumed, which is the order
            // this test fixes.
            seenByCaller = queueTokens();
        };
        awaitBlocking(send());
        if (c.outcome == RemoteSendOutcome::answered)
            EXPECT_EQ(seenByCaller, entryTokens({4, 5}));
    }
}

// Jobs go out one at a time, and each belongs to the choice it was made for. When a job's turn
// comes after the choice has moved on, it ends as dropped without reaching the link, so an old
// command cannot land on a newly chosen player.
TEST_F(PlayerRemoteTest, aJobMadeForAnEarlierChoiceIsDroppedUnsent)
{
    // The choice moves on while the first job waits for its answer: to another player, or back here
    // (the kitchen stays the target, under a new generation, until it hands the queue back).
    struct Case {
        std::string name;
        bool toStudy;
        std::vector<Kind> sent;
    };
    const std::vector<Case> cases{
        {"another player", true, {Kind::askForState, Kind::next, Kind::askForState}},
        {"this device", false, {Kind::askForState, Kind::next, Kind::handBack}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        link = std::make_shared<FakeRemoteLink>();
        serve(album(1));
        startRemote();
        chooseIdle(kitchen, stateOf(kitchen, {1}, 1));
        auto first = player->sendToPlayerAndWait({Action::Next{}});
        auto second = player->sendToPlayerAndWait({Action::Previous{}});
        player->sendToPlayer({Action::SetPlaying{false}});
        turns();
        // Three jobs were made but just one is on the link: the other two wait for the first to
        // end, which is what lets the choice change underneath them.
        ASSERT_EQ(link->heldSends(), 1u);
        std::optional<QCoro::Task<void>> choosing;
        if (c.toStudy) {
            chooseIdle(study, stateOf(study, {2}, 2));
        } else {
            choosing = player->choose(RemoteChoice::thisDevice());
            turns();
            ASSERT_TRUE(player->isRemote());
        }
        // The first job was already sent, so a timeout means it may have run. The second never
        // left, so it is dropped even though the link itself is still there.
        link->fail(RemoteLinkError::Kind::timedOut);
        EXPECT_EQ(awaitBlocking(std::move(first)), RemoteSendOutcome::mayHaveRun);
        EXPECT_EQ(awaitBlocking(std::move(second)), RemoteSendOutcome::dropped);
        turns();
        EXPECT_EQ(link->sentKinds(), c.sent);
        // Only the case of coming back here has a choice still waiting, on its hand-back. Failing
        // that send lets the task end before the player it runs on is destroyed.
        if (choosing) {
            link->fail(RemoteLinkError::Kind::notDelivered);
            awaitBlocking(std::move(*choosing));
        }
        player.reset();
        turns();
    }
}

// Covers the two states in which there is nobody to send to. An awaited send must still end, with
// dropped, so that callers are not left waiting, and the only command on record is the question
// from the choice in between.
TEST_F(PlayerRemoteTest, withThisDeviceTheTargetOrTheServicesStoppedNothingIsSent)
{
    startRemote();
    player->sendToPlayer({Action::Next{}});
    EXPECT_EQ(awaitBlocking(player->sendToPlayerAndWait({Action::Next{}})), RemoteSendOutcome::dropped);
    chooseIdle(kitchen, stateOf(kitchen, {1}, 1));
    player->stopRemote();
    EXPECT_FALSE(player->isRemote());
    EXPECT_EQ(awaitBlocking(player->sendToPlayerAndWait({Action::Next{}})), RemoteSendOutcome::dropped);
    turns();
    EXPECT_EQ(link->sentKinds(), std::vector<Kind>{Kind::askForState});
}

// While another device plays, each operation sends its action and this device changes nothing.
TEST_F(PlayerRemoteTest, whileAnotherDevicePlaysEachOperationSendsItsAction)
{
    startRemote();
    auto state = stateOf(kitchen, {1, 2, 3}, 1);
    state.autoplayPreview = {RemoteEntry{entryToken(8), track(8)}};
    chooseIdle(kitchen, state);
    // A timeout brings no state to mirror, so the mirrored queue, shuffle and playing flag stay as
    // they were and each row starts from the same position. It also counts as possibly run, which
    // is what lets the starts be recorded in the history.
    link->respond = [&](const PlayerCommand &, const QUuid &) -> std::optional<Reply> {
        return Reply(RemoteLinkError::Kind::timedOut);
    };
    const auto queue = player->queue();
    const auto radioContext = PlayContext{"Radio", HistorySubject::album(ItemID::jellyfin("a"))};
    const auto tracks = std::vector<Track>{track(7)};
    const RadioSource albumRadio = RadioSource::seed(MixSeed::album(ItemID::jellyfin("al")));

    struct Case {
        const char *name;
        std::function<void()> operation;
        std::vector<Action> sent;
    };
    // Moves are sent as tokens, not offsets. With entry 1 current, the upcoming ones are 2 and 3:
    // moving offset 1 to 0 sends entry 3 with no entry before it, and moving offset 0 to 2 sends
    // entry 2 to follow entry 3. Tokens still name the right entries if the other device's queue
    // has shifted. Rows with an empty list are requests that must send nothing.
    const std::vector<Case> cases{
        {"pause", [&] { player->pause(); }, {{Action::SetPlaying{false}}}},
        {"resume", [&] { player->resume(); }, {{Action::SetPlaying{true}}}},
        {"toggle while it plays", [&] { player->togglePlayPause(); }, {{Action::SetPlaying{false}}}},
        {"next", [&] { player->next(); }, {{Action::Next{}}}},
        {"previous", [&] { player->previous(); }, {{Action::Previous{}}}},
        {"seek", [&] { player->seek(12); }, {{Action::Seek{12}}}},
        {"seek before the start", [&] { player->seek(-3); }, {{Action::Seek{0}}}},
        {"seek to no number", [&] { player->seek(std::nan("")); }, {}},
        {"skip to", [&] { player->skipTo(queue[2].id); }, {{Action::SkipTo{queue[2].id}}}},
        {"skip to a suggestion", [&] { player->skipTo(entryToken(8)); }, {{Action::SkipTo{entryToken(8)}}}},
        {"skip to an unknown entry", [&] { player->skipTo(QUuid::createUuid()); }, {}},
        {"add", [&] { awaitBlocking(player->addToQueue(tracks)); }, {{Action::AddToQueue{tracks}}}},
        {"add nothing", [&] { awaitBlocking(player->addToQueue({})); }, {}},
        {"play next", [&] { awaitBlocking(player->playNext(tracks)); }, {{Action::PlayNext{tracks}}}},
        {"move first", [&] { player->moveUpcoming({1}, 0); }, {{Action::Move{{queue[2].id}, std::nullopt}}}},
        {"move after", [&] { player->moveUpcoming({0}, 2); }, {{Action::Move{{queue[1].id}, queue[2].id}}}},
        {"move nothing", [&] { player->moveUpcoming({5}, 0); }, {}},
        {"remove", [&] { player->remove(queue[2].id); }, {{Action::Remove{{queue[2].id}}}}},
        {"remove the current", [&] { player->remove(queue[0].id); }, {}},
        {"clear", [&] { player->clearUpcoming(); }, {{Action::ClearUpcoming{}}}},
        {"shuffle as it is", [&] { player->setShuffle(false); }, {}},
        {"shuffle", [&] { player->setShuffle(true); }, {{Action::SetShuffle{true}}}},
        {"repeat", [&] { player->setRepeat(RepeatMode::all); }, {{Action::SetRepeat{RepeatMode::all}}}},
        {"play past the end",
         [&] {
             // Index 7 lies past the two tracks, so the last one, index 1, is sent. The row for a
             // start of -2 is brought up to 0 in the same way.
             awaitBlocking(player->play({track(7), track(8)}, 7, false, radioContext, true));
         },
         {{Action::Play{{track(7), track(8)}, radioContext, false, 1}}}},
        {"play before the start",
         [&] { awaitBlocking(player->play(tracks, -2, false, radioContext, false)); },
         {{Action::Play{tracks, radioContext, false, 0}}}},
        {"play nothing", [&] { awaitBlocking(player->play({}, 0, false, radioContext, true)); }, {}},
        {"radio",
         [&] { awaitBlocking(player->startRadio(albumRadio, radioContext, true)); },
         {{Action::StartRadio{albumRadio, radioContext}}}},
        {"media pause",
         [&] { player->handleMediaCommand({MediaCommand::Kind::pause}); },
         {{Action::SetPlaying{false}}}},
        {"sleep", [&] { player->pauseForSleep(); }, {}},
        {"volume", [&] { player->setVolume(0.2); }, {}},
    };
    // Emptied once before the loop and checked once after it, so any row that touched the local
    // engine, the volume included, would fail the test.
    engine->clearCommands();
    for (const auto &c : cases) {
        link->sent.clear();
        c.operation();
        turns();
        // The whole list is compared, so a row fails on an extra command as well as on a missing
        // or different one.
        std::vector<Action> sent;
        for (const auto &s : link->sent) {
            sent.push_back(s.command.action);
            EXPECT_EQ(s.device, kitchen);
            EXPECT_EQ(s.command.version, remoteProtocolVersion);
        }
        EXPECT_EQ(sent, c.sent) << c.name;
    }
    EXPECT_TRUE(engine->commands().empty());
    EXPECT_EQ(player->queue(), queue);
    // Starts that may have run are recorded: the play with its flag and the radio.
    EXPECT_EQ(history->entries.size(), 2u);
}

// A radio started on another device leaves this device's notice as it is; isRadio then follows the
// subject of the context that device plays from.
TEST_F(PlayerRemoteTest, aRadioOnAnotherDeviceKeepsTheNoticeAndIsRadioFollowsItsContext)
{
    startRemote();
    // The local start is made to fail so that there is a notice to keep. Choosing the kitchen and
    // starting a radio there must both leave it standing.
    server->fail("playbackPlan t1", ServerError::notFound());
    play({track(1)});
    ASSERT_EQ(player->notice(), std::optional<std::string>("Couldn't play that."));
    chooseIdle(kitchen, stateOf(kitchen, {1, 2}, 1));
    ASSERT_TRUE(player->isRemote());
    ASSERT_TRUE(player->notice());
    const std::optional<std::string> notice = player->notice();
    link->respond = [&](const PlayerCommand &, const QUuid &) -> std::optional<Reply> {
        return Reply(RemoteLinkError::Kind::timedOut);
    };
    const RadioSource albumRadio = RadioSource::seed(MixSeed::album(ItemID::jellyfin("al")));
    awaitBlocking(player->startRadio(albumRadio, PlayContext{"Radio"}, false));
    EXPECT_EQ(player->notice(), notice);

    struct Case {
        const char *name;
        std::optional<PlayContext> context;
        bool isRadio;
    };
    // The answer depends on the kind of subject: a radio, a station or a mix counts, while an
    // album, a playlist, a context without a subject or no context at all does not.
    const Case cases[] = {
        {"no context", std::nullopt, false},
        {"a context without a subject", PlayContext{"Songs"}, false},
        {"an album", PlayContext{"Album", HistorySubject::album(ItemID::jellyfin("a"))}, false},
        {"a playlist", PlayContext{"List", HistorySubject::playlist(ItemID::jellyfin("p"))}, false},
        {"a radio", PlayContext{"Radio", HistorySubject::radio(MixSeed::album(ItemID::jellyfin("a")))}, true},
        {"a station", PlayContext{"Deep cuts", HistorySubject::station(Station::deepCuts)}, true},
        {"a mix", PlayContext{"Mix", HistorySubject::mix(albumRadio)}, true},
    };
    for (const Case &c : cases) {
        auto state = stateOf(kitchen, {1, 2}, 1);
        state.context = c.context;
        push(state);
        EXPECT_EQ(player->playContext(), c.context) << c.name;
        EXPECT_EQ(player->isRadio(), c.isRadio) << c.name;
    }
}

TEST_F(PlayerRemoteTest, aRemoteStartRecordsTheHistoryUnlessItWasDroppedOrNotAskedFor)
{
    struct Case {
        Reply reply;
        bool records;
        size_t entries;
    };
    // A start is recorded when it may have run and the caller asked for it. The first row asks but
    // was surely not delivered, and the last may have run but was not asked for, so both leave the
    // history empty.
    const std::vector<Case> cases{
        {Reply(RemoteLinkError::Kind::notDelivered), true, 0},
        {Reply(RemoteLinkError::Kind::timedOut), true, 1},
        {Reply(RemoteLinkError::Kind::timedOut), false, 0},
    };
    const PlayContext context{"Album", HistorySubject::album(ItemID::jellyfin("a"))};
    for (const auto &c : cases) {
        history->entries.clear();
        link = std::make_shared<FakeRemoteLink>();
        startRemote();
        chooseIdle(kitchen, stateOf(kitchen, {1}, 1));
        link->respond = [&](const PlayerCommand &, const QUuid &) { return std::optional(c.reply); };
        awaitBlocking(player->play(album(2), std::nullopt, false, context, c.records));
        EXPECT_EQ(history->entries.size(), c.entries);
        player.reset();
        turns();
    }
}

TEST_F(PlayerRemoteTest, addingToAnEmptyMirroredQueuePlaysTheTracks)
{
    startRemote();
    // The kitchen sends a queue that is present but empty, with nothing current. There is nothing
    // to add to, so the add goes out as a play from index 0 that carries its context along.
    chooseIdle(kitchen, stateOf(kitchen, {}, std::nullopt));
    link->respond = [&](const PlayerCommand &, const QUuid &) -> std::optional<Reply> {
        return Reply(RemoteLinkError::Kind::timedOut);
    };
    awaitBlocking(player->addToQueue({track(4)}, PlayContext{"Album"}));
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(link->sent[1].command.action, (Action{Action::Play{{track(4)}, PlayContext{"Album"}, false, 0}}));
}

// --- speaker mode -------------------------------------------------------------------------------------

TEST_F(PlayerRemoteTest, theSpeakerModeOfAPlayerNotConnectedOpensAConnectionForTheCommandOnly)
{
    startRemote();
    auto answer = stateOf(study, {}, std::nullopt);
    answer.speakerMode = false; // the player reports what it did, not what it was asked
    link->respond = [&](const PlayerCommand &, const QUuid &) { return std::optional<Reply>(answer); };
    awaitBlocking(player->setSpeakerMode(true, study));
    EXPECT_EQ(link->connects.size(), 1u);
    EXPECT_EQ(link->sent.at(0).command.action, (Action{Action::SetSpeakerMode{true}}));
    EXPECT_EQ(player->speakerModes().at(study), false);
    EXPECT_EQ(link->disconnects, std::vector<QUuid>{study});
    // A failed command leaves the mode as it was.
    link->respond = [&](const PlayerCommand &, const QUuid &) {
        return std::optional<Reply>(RemoteLinkError::Kind::timedOut);
    };
    awaitBlocking(player->setSpeakerMode(true, study));
    EXPECT_EQ(player->speakerModes().at(study), false);
    EXPECT_EQ(link->disconnects.size(), 2u);
}

TEST_F(PlayerRemoteTest, theSpeakerModeOfTheChosenPlayerIsSentOverItsConnectionAndItsAnswerMirrored)
{
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1}, 1));
    // Counted before the command, so the check below shows that the connection from the choice is
    // used again and no second one is opened.
    const size_t connects = link->connects.size();
    auto answer = stateOf(kitchen, {1, 2}, 1);
    answer.speakerMode = true;
    link->respond = [&](const PlayerCommand &, const QUuid &) { return std::optional<Reply>(answer); };
    awaitBlocking(player->setSpeakerMode(true, kitchen));
    EXPECT_EQ(link->connects.size(), connects);
    EXPECT_TRUE(link->disconnects.empty());
    EXPECT_EQ(player->speakerModes().at(kitchen), true);
    // The answer is a full state of the chosen player, so its queue is taken over as well,
    // although the command was only about the speaker mode.
    EXPECT_EQ(queueTokens(), entryTokens({1, 2}));
}

TEST_F(PlayerRemoteTest, aSpeakerModeConnectionStaysWhenThePlayerWasChosenMeanwhile)
{
    startRemote();
    // Holding the connects lets the choice be made while the speaker-mode command is still waiting
    // for its connection, so the two overlap.
    link->holdConnects = true;
    auto setting = player->setSpeakerMode(true, kitchen);
    link->respond = [&](const PlayerCommand &command, const QUuid &) -> std::optional<Reply> {
        auto state = stateOf(kitchen, {1}, 1);
        // Each answer reports the mode on only when it replies to the speaker-mode command, so the
        // question for the state that comes with the choice gets a state with the mode off.
        state.speakerMode = command.action.kind() == Kind::setSpeakerMode;
        return state;
    };
    auto choosing = player->choose(RemoteChoice::player(kitchen));
    while (link->releaseConnect(true))
        turns();
    awaitBlocking(std::move(choosing));
    awaitBlocking(std::move(setting));
    EXPECT_TRUE(player->isRemote());
    // The command would normally close the connection it opened. By the time it ends the same
    // player is the target, and closing would cut off the player just chosen.
    EXPECT_TRUE(link->disconnects.empty());
    EXPECT_TRUE(player->remoteConnections().contains(kitchen));
}

// --- mirroring ------------------------------------------------------------------------------------------

TEST_F(PlayerRemoteTest, aStateWithTheSameQueueLeavesTheQueueAloneAndAMissingQueueIsKeptOrAskedFor)
{
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1, 2, 3}, 1));
    const auto revision = player->queueRevision();
    int queueSignals = 0;
    QObject::connect(player.get(), &Player::queueChanged, [&] { ++queueSignals; });

    // The queue is unchanged but the current entry and the repeat mode are not. Those must be
    // applied while the queue revision stays, so that nothing depending on the queue is rebuilt
    // for a mere track change.
    auto same = stateOf(kitchen, {1, 2, 3}, 2);
    same.repeatMode = RepeatMode::one;
    push(same);
    EXPECT_EQ(player->queueRevision(), revision);
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    EXPECT_EQ(player->repeatMode(), RepeatMode::one);

    auto withoutQueue = stateOf(kitchen, {}, 3);
    // A state without a queue but with the known revision means the queue held here still stands.
    // The new current token 3 is looked up in it and gives index 2.
    withoutQueue.queue.reset();
    push(withoutQueue);
    EXPECT_EQ(queueTokens(), entryTokens({1, 2, 3}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(2));
    EXPECT_EQ(player->queueRevision(), revision);

    const size_t sentBefore = link->sent.size();
    auto changed = stateOf(kitchen, {}, 1);
    changed.queue.reset();
    // A higher revision without a queue means the one held here is out of date. Token 1 would give
    // index 0 in it, but the index stays at 2, as nothing is looked up in an outdated queue, and
    // the full state is asked for instead.
    changed.queueRevision = 2;
    changed.speakerMode = true;
    push(changed);
    ASSERT_TRUE(runEventsUntil([&] { return link->sent.size() > sentBefore; }));
    EXPECT_EQ(link->sent.back().command.action.kind(), Kind::askForState);
    // Only the remote state (and the speaker mode) moved on.
    EXPECT_EQ(player->remoteState(), changed);
    EXPECT_EQ(player->speakerModes().at(kitchen), true);
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(2));
    EXPECT_EQ(queueSignals, 0);
    // No responder is set, so the question is still held. It is failed by hand so that the job
    // ends before the test does.
    link->fail(RemoteLinkError::Kind::notDelivered);
    turns();
}

TEST_F(PlayerRemoteTest, statesFromAnotherDeviceGenerationAccountOrAnEarlierMomentAreIgnored)
{
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1, 2}, 1));
    const auto last = *player->remoteState();
    struct Case {
        std::string name;
        std::function<void(ReceivedPlayerState &)> spoil;
    };
    // Each row spoils one property of a state that would otherwise be accepted. Untouched, it
    // would be the newest and would replace the queue by entry 7, so an unchanged queue shows that
    // this one property was enough to reject it.
    const std::vector<Case> cases{
        {"another device",
         [](ReceivedPlayerState &r) {
             // Both ids are changed so that the envelope and the state inside still agree, and the
             // only thing wrong is that the device is not the target.
             r.deviceID = study;
             r.state.deviceID = study;
         }},
        {"an earlier generation", [](ReceivedPlayerState &r) { --r.generation; }},
        {"another account", [](ReceivedPlayerState &r) { r.accountTag = "FFFFFFFFFFFFFFFF"; }},
        {"another version", [](ReceivedPlayerState &r) { r.state.version = 2; }},
        {"sent before the last", [&](ReceivedPlayerState &r) { r.state.sentAt = Date{last.sentAt.seconds - 1}; }},
    };
    for (const auto &c : cases) {
        auto received = pushed(stateOf(kitchen, {7}, 7));
        c.spoil(received);
        link->push(RemoteLinkEvent::state(received));
        turns();
        EXPECT_EQ(player->remoteState(), last) << c.name;
        EXPECT_EQ(queueTokens(), entryTokens({1, 2})) << c.name;
    }
}

TEST_F(PlayerRemoteTest, theRemoteBadgeIsTranscodedOnlyForMp4FromAnotherContainer)
{
    struct Case {
        std::optional<std::string> delivered;
        // Two levels are needed because two things can be absent: an empty outer value means the
        // track has no stored format, and an empty inner one a stored format whose container is
        // unknown. With mp4 delivered, both count as transcoded, as nothing shows the original was
        // mp4 too.
        std::optional<std::optional<std::string>> stored; // none: no stored format
        bool transcoded;
    };
    const std::vector<Case> cases{
        {"mp4", std::optional<std::string>("flac"), true},  {"mp4", std::optional<std::string>("mp4"), false},
        {"mp4", std::optional<std::string>(), true},        {"mp4", std::nullopt, true},
        {"flac", std::optional<std::string>("mp4"), false}, {std::nullopt, std::optional<std::string>("flac"), false},
    };
    for (const auto &c : cases) {
        AudioFormat delivered = AudioFormat::make("aac", "mp4");
        // Only the container is replaced and the codec stays the same in every row, so the outcome
        // can depend on nothing but the two containers.
        delivered.container = c.delivered;
        std::optional<Track> current = track(1);
        if (c.stored) {
            AudioFormat format = AudioFormat::make("flac", "flac", 16, 44100, std::nullopt, true);
            format.container = *c.stored;
            current->setFormat(format);
        } else {
            current->setFormat(std::nullopt);
        }
        const auto expected = FormatBadge::forPlayback(delivered, current->format(), c.transcoded);
        EXPECT_EQ(remoteFormatBadge(delivered, current), expected);
    }
    EXPECT_EQ(remoteFormatBadge(AudioFormat::make("aac", "mp4"), std::nullopt),
              FormatBadge::forPlayback(AudioFormat::make("aac", "mp4"), std::nullopt, true));
}

TEST_F(PlayerRemoteTest, aStateWithoutACurrentTokenHasNoCurrentEntryAndItsBadgeHasNoTrack)
{
    startRemote();
    auto state = stateOf(kitchen, {1, 2}, std::nullopt);
    state.delivered = AudioFormat::make("aac", "mp4");
    chooseIdle(kitchen, state);
    EXPECT_FALSE(player->currentIndex());
    // With no current token there is no track to compare with, so the badge is built from the
    // delivered format alone, even though the queue has entries.
    EXPECT_EQ(player->formatBadge(), remoteFormatBadge(*state.delivered, std::nullopt));
}

TEST_F(PlayerRemoteTest, anOwedPlayerHeardFromIsAskedForTheQueueAndOthersAreIgnored)
{
    serve(album(2));
    startRemote();
    chooseIdle(kitchen, stateOf(kitchen, {1, 2}, 1));
    link->failingConnects.insert(kitchen);
    awaitBlocking(player->choose(RemoteChoice::thisDevice()));
    turns();
    ASSERT_EQ(player->remoteTarget().owedHandBack, std::optional(kitchen));
    // The kitchen could be reached again from here on, so if the study's state set off a
    // hand-back, the send would go through and be counted instead of being hidden by a failed
    // connect.
    link->failingConnects.clear();
    const size_t sentBefore = link->sent.size();
    push(stateOf(study, {5}, 5));
    EXPECT_EQ(link->sent.size(), sentBefore);
    EXPECT_EQ(player->remoteTarget().owedHandBack, std::optional(kitchen));
}

// --- teardown -----------------------------------------------------------------------------------------

TEST_F(PlayerRemoteTest, shutdownDisconnectsEveryPlayerAndLeavesTheControllerInert)
{
    startRemote();
    chooseIdle(study, stateOf(study, {2}, 2));
    // Adds an open chooser to the browsing that the chosen player already causes, so shutdown has
    // to end both reasons for the browser to run.
    player->beginBrowsing();
    ASSERT_EQ(player->remoteConnections().size(), 1u);
    // Cleared so that the list afterwards holds only the disconnects made by the shutdown itself.
    link->disconnects.clear();
    player->shutdown();
    EXPECT_FALSE(player->isRemote());
    EXPECT_FALSE(player->hasRemoteServices());
    EXPECT_TRUE(player->remoteConnections().empty());
    EXPECT_EQ(link->disconnects, std::vector<QUuid>{study});
    EXPECT_FALSE(player->remoteState());
    EXPECT_TRUE(player->remoteFound().empty());
    EXPECT_FALSE(player->isBrowsing());
    // The player reports browsing as ended at once, while closing the stream can take posted work,
    // so events run before the open streams are counted.
    turns();
    EXPECT_EQ(players->openStreams(), 0);
    const size_t sent = link->sent.size();
    // A choice made after the shutdown must still end, or its caller would wait forever, but with
    // the services gone it sends nothing.
    awaitBlocking(player->choose(RemoteChoice::player(kitchen)));
    EXPECT_EQ(link->sent.size(), sent);
}

} // namespace
