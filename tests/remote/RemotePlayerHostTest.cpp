// The play-on host over a Player with a fake engine: when it listens, what it pushes and when, how it
// runs and answers commands (through a recording command layer), speaker mode, the listener's retries on
// a manual clock, new keys, and the key refresh after failed handshakes (controllers on 127.0.0.1).
#include "Ostrel/remote/RemotePlayerHost.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/remote/HostFakes.h"
#include "tests/remote/RemoteTestSupport.h"

#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Action = PlayerCommand::Action;
using test::keyOf;
using test::runEventsUntil;
using test::turnEvents;

// Collects the debug log's lines while it lives.
class LogLines {
public:
    // Turns debug logging on and puts its own sink in place. Both settings are global, so only one
    // such object should live at a time.
    LogLines()
    {
        // Kept so that the destructor can restore the setting it found.
        m_wasEnabled = log::debugEnabled();
        log::setDebugEnabled(true);
        // The sink holds this object's address, so the object must stay where it is until the
        // destructor has taken the sink away.
        log::setSink([this](log::Level, const std::string &line) {
            std::lock_guard lock(m_lock);
            m_lines.push_back(line);
        });
    }
    ~LogLines()
    {
        // Comes before the members are destroyed, because the sink writes to m_lines under m_lock.
        log::setSink({});
        log::setDebugEnabled(m_wasEnabled);
    }
    // Returns copies made under the lock, so the result stays valid while more lines come in.
    std::vector<std::string> startingWith(const std::string &prefix) const
    {
        std::lock_guard lock(m_lock);
        std::vector<std::string> found;
        for (const auto &line : m_lines)
            if (line.starts_with(prefix))
                found.push_back(line);
        return found;
    }

private:
    mutable std::mutex m_lock; // guards m_lines
    std::vector<std::string> m_lines;
    bool m_wasEnabled = false;
};

// A coroutine with its key by value: the frame owns the copy, so the task does not depend on the
// fixture's refreshedKey after it was created.
QCoro::Task<std::optional<SharedPlayerKey>> given(std::optional<SharedPlayerKey> key)
{
    co_return key;
}

// Version 1 is the one the host accepts; a test passes another to see the command refused.
PlayerCommand command(Action action, int64_t version = 1)
{
    return PlayerCommand{version, std::move(action), Date::now()};
}

class RemotePlayerHostTest : public test::PlayerFixture {
protected:
    RemotePlayerHostTest() { keepAwake->answerAtOnce = true; }

    void TearDown() override
    {
        // The host works on the player through a plain pointer, so it must be gone before the base
        // fixture tears down.
        host.reset();
        test::PlayerFixture::TearDown();
    }

    // Builds the host without starting it. It keeps a player the test has already made and creates
    // one only if there is none. The server listens on the given address, the loopback by default,
    // and does not advertise itself.
    RemotePlayerHost &makeHost(QHostAddress listenAddress = QHostAddress::LocalHost)
    {
        if (!player)
            makePlayer();
        RemotePlayerHost::Options options;
        options.computerName = "Test Computer";
        options.server.advertise = false;
        options.server.listenAddress = listenAddress;
        // Two sources of time: hostClock drives the host's timers and moves when a test advances
        // it, while now, below, supplies the dates written into states.
        options.clock = &hostClock;
        options.now = [this] { return now; };
        options.refreshKey = [this] {
            ++refreshes;
            return given(refreshedKey);
        };
        // Several dependencies are plain pointers to the fixture's members, which TearDown() lets
        // outlive the host. The key refresh above counts its calls and returns whatever
        // refreshedKey holds at that moment.
        host = std::make_unique<RemotePlayerHost>(
            RemotePlayerHost::Dependencies{
                .player = player.get(),
                .commands = commands,
                .server = server,
                .edits = &edits,
                .settings = &settings,
                .accountTag = "0123456789ABCDEF",
                .speaker = std::make_unique<SpeakerMode>(keepAwake),
            },
            keyOf('k'), std::move(options));
        // No receiver is named, so the connection lasts as long as the host. Pushes are recorded
        // even when no controller is connected.
        QObject::connect(host.get(), &RemotePlayerHost::pushed,
                         [this](const PlayerState &state) { pushes.push_back(state); });
        return *host;
    }

    // A host over a Player that plays a streamed album of n tracks, started and listening.
    void startHosting(int n = 3)
    {
        // Has to be on before start(): a host that is not available opens no listener.
        settings.setAvailable(true);
        startAlbum(n);
        makeHost().start();
        // The listener object exists at once, but its port stays 0 until it really listens.
        ASSERT_TRUE(runEventsUntil([&] { return host->listener() && host->listener()->port() != 0; }));
        // Lets the first push, the one with the queue, go out now, so that tests count from a
        // settled state.
        turnEvents();
    }

    // Hands a command straight to the host, without a connection in between, and waits for the
    // result. An empty result means the host refused it; a state is the answer a controller would
    // get.
    std::optional<PlayerState> run(Action action, int64_t version = 1)
    {
        return test::awaitBlocking(host->execute(command(std::move(action), version)));
    }

    // A token on the wire is the id of the player's queue entry, so these can be compared with
    // what tokensOf() reads from a state.
    std::vector<QUuid> queueTokens() const
    {
        std::vector<QUuid> tokens;
        for (const auto &entry : player->queue())
            tokens.push_back(entry.id);
        return tokens;
    }
    static std::vector<QUuid> tokensOf(const std::vector<RemoteEntry> &entries)
    {
        std::vector<QUuid> tokens;
        for (const auto &entry : entries)
            tokens.push_back(entry.token);
        return tokens;
    }

    ManualClock hostClock;
    std::shared_ptr<test::FakeKeepAwake> keepAwake = std::make_shared<test::FakeKeepAwake>();
    std::shared_ptr<test::RecordingCommands> commands = std::make_shared<test::RecordingCommands>();
    test::FakeLibraryEdits edits;
    RemoteSettingsModel settings{defaults};
    // Empty by default, which means that a refresh brings no key.
    std::optional<SharedPlayerKey> refreshedKey;
    int refreshes = 0;
    std::vector<PlayerState> pushes;
    std::unique_ptr<RemotePlayerHost> host;
};

// --- listening and pushing ---

TEST_F(RemotePlayerHostTest, startListensAtOnceAndTheFirstPushCarriesTheQueue)
{
    settings.setAvailable(true);
    startAlbum(3);
    makeHost().start();
    EXPECT_NE(host->listener(), nullptr); // before any task ran
    turnEvents();
    // Starting makes a single push, although the album, its queue and the listener are all new to
    // the host.
    ASSERT_EQ(pushes.size(), 1u);
    const PlayerState &first = pushes[0];
    ASSERT_TRUE(first.queue.has_value());
    EXPECT_EQ(tokensOf(*first.queue), queueTokens());
    EXPECT_EQ(first.currentToken, player->currentEntry()->id);
    EXPECT_EQ(first.deviceID, settings.deviceID());
    EXPECT_EQ(first.playerName, "Test Computer");
    EXPECT_EQ(first.version, 1);
    // Both dates equal now exactly because the host takes them from the injected function, not
    // from the system.
    EXPECT_EQ(first.sentAt, now);
    EXPECT_EQ(first.elapsedAt, now);
    EXPECT_EQ(host->lastPushedRevision(), player->queueRevision());
    EXPECT_EQ(host->announcement().name, "Test Computer");
}

TEST_F(RemotePlayerHostTest, aPushCarriesTheQueueOnlyWhenItsRevisionMoved)
{
    startHosting();
    // The steps run in order on one host, each starting from the state the previous one left. Only
    // adding a track moves the queue revision, so only that push may carry the queue; the two
    // steps after it show that later pushes leave it out again.
    const struct {
        const char *step;
        std::function<void()> change;
        bool carriesQueue;
    } steps[] = {
        {"play", [&] { engine->setState(AudioEngineState::playing); }, false},
        {"pause", [&] { engine->setState(AudioEngineState::paused); }, false},
        {"seek", [&] { player->seek(30); }, false},
        {"add a track", [&] { test::awaitBlocking(player->addToQueue({test::track(9)})); }, true},
        {"favourite mark", [&] { edits.mark(player->currentTrack()->id().rawValue, true); }, false},
        {"rename", [&] { settings.setCustomName("  Kitchen \n"); }, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        const std::size_t before = pushes.size();
        s.change();
        turnEvents();
        // A step may cause more than one push; only the last is examined.
        ASSERT_GT(pushes.size(), before);
        EXPECT_EQ(pushes.back().queue.has_value(), s.carriesQueue);
    }
    EXPECT_TRUE(pushes.back().isFavourite); // the pending mark wins over the track's own
    // The spaces and the line break around the custom name are trimmed.
    EXPECT_EQ(pushes.back().playerName, "Kitchen");
}

TEST_F(RemotePlayerHostTest, theChangesOfOneTurnMakeOnePush)
{
    startHosting();
    const std::size_t before = pushes.size();
    player->setShuffle(true); // shuffle, the queue and its revision at once
    player->setRepeat(RepeatMode::all);
    turnEvents();
    // Changes are gathered until the event loop turns. Pushing at each signal would send several
    // states here, some of them showing a half-made change.
    ASSERT_EQ(pushes.size(), before + 1);
    EXPECT_TRUE(pushes.back().queue.has_value());
    EXPECT_TRUE(pushes.back().shuffle);
    EXPECT_EQ(pushes.back().putBackOrder, player->shuffleOrigin());
    EXPECT_EQ(pushes.back().repeatMode, RepeatMode::all);
}

TEST_F(RemotePlayerHostTest, whilePlayingAStateIsPushedEveryTenSeconds)
{
    startHosting();
    engine->setState(AudioEngineState::playing);
    turnEvents();
    std::size_t before = pushes.size();
    // One full interval gives one push. It has no queue, since the revision has not moved.
    hostClock.advance(10s);
    turnEvents();
    ASSERT_EQ(pushes.size(), before + 1);
    EXPECT_FALSE(pushes.back().queue.has_value());
    EXPECT_TRUE(pushes.back().isPlaying);

    engine->setState(AudioEngineState::paused);
    turnEvents();
    // Counted anew after the pause, which makes a push of its own. The 30 s that follow would hold
    // three intervals if the timer still ran.
    before = pushes.size();
    hostClock.advance(30s);
    turnEvents();
    EXPECT_EQ(pushes.size(), before);
}

TEST_F(RemotePlayerHostTest, nothingIsPushedWhileNotAvailable)
{
    // The settings are left not available here. The pause below is a change that would otherwise
    // be pushed.
    startAlbum(2);
    makeHost().start();
    turnEvents();
    player->pause();
    turnEvents();
    EXPECT_EQ(host->listener(), nullptr);
    EXPECT_TRUE(pushes.empty());
}

// --- commands ---

TEST_F(RemotePlayerHostTest, commandsAreRefusedWhenNotAvailableOrOfAnotherVersion)
{
    startHosting();
    // Refused for its version alone, as the host is still available. The next command has the
    // right version and is refused for the setting alone.
    EXPECT_FALSE(run(Action{Action::Next{}}, 2).has_value());
    settings.setAvailable(false);
    EXPECT_FALSE(run(Action{Action::Next{}}).has_value());
    // The refusal comes before the command layer is reached.
    EXPECT_TRUE(commands->calls.empty());
}

TEST_F(RemotePlayerHostTest, eachActionRunsItsCommand)
{
    startHosting();
    // An entry that is really in the queue, so that the move and the removal have something to
    // name.
    const QUuid token = player->queue().back().id;
    // Pairs each action with the line the recording command layer writes for it. The line for
    // Remove counts two tokens although both are the same one: the host passes the list on without
    // removing duplicates.
    const struct {
        Action action;
        const char *call;
    } cases[] = {
        {{Action::SetPlaying{false}}, "setPlaying false"},
        {{Action::Next{}}, "next"},
        {{Action::Previous{}}, "previous"},
        {{Action::SetFavourite{true}}, "setFavourite true"},
        {{Action::SetShuffle{true}}, "setShuffle true"},
        {{Action::SetRepeat{RepeatMode::one}}, "setRepeat one"},
        {{Action::Seek{42}}, "seek 42"},
        {{Action::Play{{test::track(7), test::track(8)}, std::nullopt, true, 1}}, "play t7,t8 true 1"},
        {{Action::PlayNext{{test::track(7)}}}, "playNext t7"},
        {{Action::AddToQueue{{test::track(8)}}}, "addToQueue t8"},
        {{Action::Move{{token}, token}}, "move 1 after"},
        {{Action::Remove{{token, token}}}, "remove 2"},
        {{Action::ClearUpcoming{}}, "clearUpcoming"},
        {{Action::HandBack{}}, "handBack"},
        {{Action::SetSpeakerMode{true}}, "setSpeakerMode true"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        // Cleared for each case, so the comparison below also shows that the action ran one
        // command and no more.
        commands->calls.clear();
        const auto answer = run(c.action);
        EXPECT_EQ(commands->calls, std::vector<std::string>{c.call});
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->queue.has_value());
    }
    commands->calls.clear();
    // Asking for the state is answered like any other action but runs nothing.
    EXPECT_TRUE(run(Action{Action::AskForState{}}).has_value());
    EXPECT_TRUE(commands->calls.empty());
    // Only the name used in the log is checked here; the action itself is not run.
    EXPECT_EQ(RemotePlayerHost::describe(Action{Action::StartRadio{}}), "startRadio");
}

TEST_F(RemotePlayerHostTest, anAnswerCarriesTheQueueAndLeavesThePushBookkeepingAlone)
{
    startHosting();
    const int64_t pushed = host->lastPushedRevision();
    // The recording layer changes nothing by itself; this gives the command a real effect on the
    // queue.
    commands->act = [&](const std::string &) -> QCoro::Task<void> {
        player->clearUpcoming(); // the queue changes
        co_return;
    };
    const auto answer = run(Action{Action::ClearUpcoming{}});
    ASSERT_TRUE(answer && answer->queue);
    // Clearing what is upcoming leaves just the current entry.
    EXPECT_EQ(answer->queue->size(), 1u);
    // The answer goes only to the one who asked. If it moved this number on, the next push would
    // leave the queue out, and whoever relies on pushes would miss the change.
    EXPECT_EQ(host->lastPushedRevision(), pushed);
    // The push of the command's own change still carries the queue.
    turnEvents();
    ASSERT_TRUE(pushes.back().queue.has_value());
    EXPECT_EQ(pushes.back().queue->size(), 1u);
}

TEST_F(RemotePlayerHostTest, aFailedActionIsStillAnsweredAndLogged)
{
    startHosting();
    LogLines lines;
    commands->failures["setPlaying"] = "nothing to play";
    const auto answer = run(Action{Action::SetPlaying{true}});
    // The failure is not reported to the controller as such. It gets the current state with the
    // queue, as after a success.
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->queue.has_value());
    EXPECT_EQ(lines.startingWith("player: a command failed"),
              std::vector<std::string>{"player: a command failed: nothing to play"});
    // The line about running is written in spite of the failure, and it names the action without
    // its value.
    EXPECT_EQ(lines.startingWith("player: ran"), std::vector<std::string>{"player: ran setPlaying"});
}

TEST_F(RemotePlayerHostTest, handBackIsAnsweredWithTheQueueAsItWas)
{
    startHosting(4);
    const std::vector<QUuid> before = queueTokens();
    const QUuid current = player->currentEntry()->id;
    // Does what handing back means for this player: the queue shrinks to the current entry and
    // playback stops.
    commands->act = [&](const std::string &) -> QCoro::Task<void> {
        player->clearUpcoming();
        player->pause();
        co_return;
    };
    const auto answer = run(Action{Action::HandBack{}});
    ASSERT_TRUE(answer && answer->queue);
    // The state must be taken before the command runs. Taken afterwards it would hold one entry,
    // as the last check shows, and the controller would lose the other three.
    EXPECT_EQ(tokensOf(*answer->queue), before);
    EXPECT_EQ(answer->currentToken, current);
    EXPECT_EQ(player->queue().size(), 1u);
}

// The fault mended: a hand-over that this device does not end up playing is refused, so the controller
// keeps the queue and plays on instead of mirroring this device's old state.
TEST_F(RemotePlayerHostTest, aHandOverThatDoesNotPlayHereIsRefused)
{
    startHosting(3);
    // Built from the player's own entries, ids included. The recording layer does not touch the
    // player, so after the command this queue is still the one that plays, while the foreign one
    // is not.
    QueueHandoff ours;
    for (const auto &entry : player->queue())
        ours.entries.push_back(RemoteEntry{entry.id, entry.track});
    ours.currentIndex = 0;
    QueueHandoff foreign;
    foreign.entries = {RemoteEntry{QUuid::createUuid(), test::track(7)},
                       RemoteEntry{QUuid::createUuid(), test::track(8)}};
    foreign.currentIndex = 1;
    const struct {
        const char *name;
        QueueHandoff handoff;
        bool answered;
    } cases[] = {
        {"the handed queue plays", ours, true},
        {"another queue still plays", foreign, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        commands->calls.clear();
        const auto answer = run(Action{Action::TakeOver{c.handoff}});
        // The command runs in both cases. The refusal comes after it, from looking at what the
        // player has ended up with.
        EXPECT_EQ(commands->calls.size(), 1u);
        EXPECT_EQ(answer.has_value(), c.answered);
    }
}

TEST_F(RemotePlayerHostTest, aPlaylistIsFetchedAndPlayedFromItsStart)
{
    startHosting();
    const ItemID playlist = ItemID::jellyfin("p1");
    std::vector<PlaylistEntry> entries;
    // Entry e1 holds track t1 and so on up to five, so a track's start index is its number less
    // one.
    for (int i = 1; i <= 5; ++i)
        entries.push_back(PlaylistEntry{"e" + std::to_string(i), test::track(i)});
    // Naming t4 gives start index 3. An unknown start falls back to 0, and so does an unshuffled
    // playlist with no start. An empty playlist or a failed fetch plays nothing.
    const struct {
        const char *name;
        std::optional<std::vector<PlaylistEntry>> entries; // none: the server fails
        ServerError error;
        std::optional<ItemID> startAt;
        bool shuffled;
        std::vector<std::string> calls;
    } cases[] = {
        {"named start, shuffled",
         entries,
         ServerError::other(),
         ItemID::jellyfin("t4"),
         true,
         {"play t1,t2,t3,t4,t5 true 3"}},
        {"unknown start",
         entries,
         ServerError::other(),
         ItemID::jellyfin("zz"),
         false,
         {"play t1,t2,t3,t4,t5 false 0"}},
        {"no start", entries, ServerError::other(), std::nullopt, false, {"play t1,t2,t3,t4,t5 false 0"}},
        {"empty playlist", std::vector<PlaylistEntry>{}, ServerError::other(), std::nullopt, true, {}},
        {"unreachable", std::nullopt, ServerError::unreachable(), std::nullopt, false, {}},
        {"unauthorized", std::nullopt, ServerError::unauthorized(), std::nullopt, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        commands->calls.clear();
        // The fake server keeps its answers between cases, so a failure set earlier has to be
        // lifted first.
        server->stopFailing("playlistEntries p1");
        if (c.entries)
            server->answer("playlistEntries p1", *c.entries);
        else
            server->fail("playlistEntries p1", c.error);
        const auto answer = run(Action{Action::PlayPlaylist{playlist, "Road trip", c.shuffled, c.startAt}});
        // Even a fetch that fails is answered with a state; the controller sees from it that
        // nothing has changed.
        EXPECT_TRUE(answer.has_value());
        EXPECT_EQ(commands->calls, c.calls);
        // The context is checked only where something was played, since lastContext could still be
        // left from an earlier case.
        if (!c.calls.empty()) {
            ASSERT_TRUE(commands->lastContext && *commands->lastContext);
            EXPECT_EQ((*commands->lastContext)->title, "Road trip");
            EXPECT_EQ((*commands->lastContext)->subject, HistorySubject::playlist(playlist));
        }
    }
    EXPECT_TRUE(signOuts.empty()); // a playlist fetch signs nobody out
}

TEST_F(RemotePlayerHostTest, aShuffledPlaylistWithoutStartStartsAnywhereInIt)
{
    startHosting();
    server->answer("playlistEntries p1", std::vector<PlaylistEntry>{{"e1", test::track(1)}, {"e2", test::track(2)}});
    run(Action{Action::PlayPlaylist{ItemID::jellyfin("p1"), "Mix", true, std::nullopt}});
    ASSERT_EQ(commands->calls.size(), 1u);
    const std::string call = commands->calls[0];
    // The start is picked at random, so either index of the two tracks is right.
    EXPECT_TRUE(call == "play t1,t2 true 0" || call == "play t1,t2 true 1") << call;
}

// --- speaker mode ---

TEST_F(RemotePlayerHostTest, speakerModeHoldsOnlyWhileAvailable)
{
    // The wish for speaker mode is stored first, while the host is not available, and has no
    // effect until that changes.
    settings.setSpeakerMode(true);
    startAlbum(2);
    makeHost().start();
    turnEvents();
    EXPECT_EQ(keepAwake->alive(), 0);
    EXPECT_FALSE(host->makeState(false).speakerMode);

    settings.setAvailable(true);
    turnEvents();
    // Speaker mode takes two holds on the system, and both have to be released again.
    EXPECT_EQ(keepAwake->alive(), 2);
    EXPECT_TRUE(host->makeState(false).speakerMode);
    EXPECT_TRUE(pushes.back().speakerMode);

    host->stop();
    // Checked without turning the event loop: stop() releases the holds and the listener before it
    // returns.
    EXPECT_EQ(keepAwake->alive(), 0);
    EXPECT_EQ(host->listener(), nullptr);
}

// --- the listener ---

TEST_F(RemotePlayerHostTest, aListenerThatCannotStartIsRetriedAfterGrowingWaits)
{
    // Lives until the test body ends, before TearDown() destroys the host; its destructor takes
    // the sink away by then.
    LogLines lines;
    settings.setAvailable(true);
    startAlbum(1);
    // An address of the documentation range is on no interface here: listening there fails.
    makeHost(QHostAddress("192.0.2.1")).start();
    // The log is where the test sees an attempt fail, so failures are counted by their lines.
    const auto failures = [&] { return lines.startingWith("player: could not listen").size(); };
    ASSERT_TRUE(runEventsUntil([&] { return failures() == 1; }));
    // Each wait is tested on both sides: 4.999 s must bring nothing and the next millisecond a new
    // failure. The first attempt and three retries make the four failures counted further down.
    for (const auto wait : {5s, 10s, 15s}) {
        const std::size_t before = failures();
        hostClock.advance(wait - 1ms);
        turnEvents();
        EXPECT_EQ(failures(), before) << wait.count();
        hostClock.advance(1ms);
        ASSERT_TRUE(runEventsUntil([&] { return failures() == before + 1; }));
    }
    // Switching off cancels the retries; switching on starts over with 5 s.
    settings.setAvailable(false);
    turnEvents();
    EXPECT_FALSE(host->hasListeningTask());
    EXPECT_EQ(host->listener(), nullptr);
    // Longer than the waits seen so far, so a retry that had survived would have fired.
    hostClock.advance(120s);
    turnEvents();
    EXPECT_EQ(failures(), 4u);
    settings.setAvailable(true);
    // Switching on tries at once, without waiting out a delay.
    ASSERT_TRUE(runEventsUntil([&] { return failures() == 5; }));
    hostClock.advance(5s);
    ASSERT_TRUE(runEventsUntil([&] { return failures() == 6; }));
}

TEST_F(RemotePlayerHostTest, aNewKeyRestartsTheListenerAndAnEqualOneChangesNothing)
{
    startHosting();
    // Used only for comparing addresses; after a restart the object may be gone, so it must not be
    // followed.
    const RemotePlayerServer *first = host->listener();
    host->updateKey(keyOf('k'));
    EXPECT_EQ(host->listener(), first);
    host->updateKey(keyOf('m'));
    EXPECT_EQ(host->key(), keyOf('m'));
    ASSERT_NE(host->listener(), nullptr);
    EXPECT_NE(host->listener(), first);
    // The new listener gets its port a little later, and the controller below needs it.
    ASSERT_TRUE(runEventsUntil([&] { return host->listener()->port() != 0; }));
    // A controller with the new key is served.
    test::RawController controller(host->listener()->port(), keyOf('m'));
    ASSERT_TRUE(runEventsUntil([&] { return !controller.received.empty(); }));
    // The first thing a controller receives after the handshake is a state, without asking.
    EXPECT_EQ(controller.received[0].kind(), RemoteMessage::Kind::state);
}

// The fault mended: a player whose key is older than the account's stays unreachable unless it fetches
// the key again when controllers fail the handshake; it does so at most once per listener start and at
// least 60 s apart, and restarts only for a changed key.
TEST_F(RemotePlayerHostTest, failedHandshakesFetchTheKeyAgainSparingly)
{
    startHosting();
    // Connects with a key the host does not have and waits until the connection is closed. The
    // port is read anew on each call, because a restart brings another listener. The last turn
    // lets a key fetch finish before the counts are compared.
    const auto failHandshake = [&](char key) {
        test::RawController stranger(host->listener()->port(), keyOf(key));
        EXPECT_TRUE(runEventsUntil([&] { return stranger.closed.has_value(); }));
        turnEvents();
    };
    const RemotePlayerServer *first = host->listener();

    // The fetch returns the key already in use, so the listener must not restart.
    refreshedKey = keyOf('k'); // the server holds the key we have
    failHandshake('x');
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(host->listener(), first);
    failHandshake('x'); // the same listener: not again
    EXPECT_EQ(refreshes, 1);

    // With the 60 s over, only the limit of one fetch per listener start can hold this one back.
    hostClock.advance(60s); // spaced enough, but still the same listener start
    failHandshake('x');
    EXPECT_EQ(refreshes, 1);

    // The restart allows a fetch again, and the 60 s since the first have passed as well.
    host->updateKey(keyOf('j')); // a new listener start
    ASSERT_TRUE(runEventsUntil([&] { return host->listener()->port() != 0; }));
    refreshedKey = keyOf('m');
    // The controller holds the new key 'm' while the host is still at 'j'. The handshake fails,
    // the fetch brings 'm', and the host restarts with it.
    failHandshake('m');
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(host->key(), keyOf('m'));
    ASSERT_TRUE(runEventsUntil([&] { return host->listener()->port() != 0; }));

    failHandshake('x'); // a new listener, but less than 60 s after the last fetch
    EXPECT_EQ(refreshes, 2);
    // Now both conditions hold: this listener has not fetched yet and the last fetch is 60 s ago.
    hostClock.advance(60s);
    failHandshake('x');
    EXPECT_EQ(refreshes, 3);
}

TEST_F(RemotePlayerHostTest, aStaleCommandIsDroppedWithItsAgeInTheDebugLog)
{
    startHosting();
    LogLines lines;
    test::RawController controller(host->listener()->port(), keyOf('k'));
    // Waits for the state each new controller is sent, so the reply below is the second message
    // received.
    ASSERT_TRUE(runEventsUntil([&] { return !controller.received.empty(); }));
    // Sent before the fresh command on the same connection. When the reply to 8 is there, 7 has
    // been dealt with too, and its missing answer means that it was dropped.
    controller.send(7, PlayerCommand{1, {Action::Next{}}, Date::now() + -30.0});
    controller.send(8, PlayerCommand{1, {Action::AskForState{}}, Date::now()});
    ASSERT_TRUE(runEventsUntil([&] { return controller.received.size() == 2; }));
    EXPECT_EQ(controller.received[1].kind(), RemoteMessage::Kind::reply); // only the fresh one
    // The prefix ends within the age: the 3 fits 30 s and a little more, so the time the test
    // itself takes does not matter.
    const auto dropped = lines.startingWith("player: dropped command 7 sent 3");
    EXPECT_EQ(dropped.size(), 1u);
    EXPECT_TRUE(commands->calls.empty());
}

} // namespace
} // namespace ostrel
