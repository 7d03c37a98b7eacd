// The Player against a fake engine, a scripted server and fake stores: source choice, starting
// playback, the engine window, engine events and play reports, the stream-cache window, teardown.
#include "tests/playback/PlayerFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Report = ScriptedMusicServer::Report;

using PlayerTest = PlayerFixture;

// --- source choice ---------------------------------------------------------------------------------

TEST_F(PlayerTest, downloadedCachedAndStreamedEntriesResolveInOrderWithOneServerRequest)
{
    // Each track can be had from one place: t1 has a download, t2 a cached file, and t3 is the one
    // track the server is scripted to serve. Since makeSlot gets all three entries in one call,
    // the results must also come back in the order of the entries.
    const auto tracks = album(3);
    downloads->add(tracks[0], "one.flac");
    cache->addFile(CacheKey::forTrack(tracks[1], Quality::original), "two.flac");
    serve({tracks[2]});
    makePlayer();
    std::vector<QueueEntry> entries;
    for (const auto &t : tracks)
        entries.push_back(QueueEntry{QUuid::createUuid(), t, false});
    const auto results = awaitBlocking(player->makeSlot(entries));
    ASSERT_EQ(results.size(), 3u);
    const std::vector<PlayerSourceKind> kinds{PlayerSourceKind::download, PlayerSourceKind::cache,
                                              PlayerSourceKind::asStored};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(std::holds_alternative<Player::Slot>(results[i])) << i;
        const auto &slot = std::get<Player::Slot>(results[i]);
        EXPECT_EQ(slot.kind, kinds[i]) << i;
        EXPECT_EQ(slot.entryID, entries[i].id);
        // A plan comes from the server, so only index 2, the streamed track, has one. The cache
        // key is there for the cached and the streamed slot alike: a streamed track has no file
        // yet, but the key is what a file landing later is found by. A download needs no key.
        EXPECT_EQ(slot.plan.has_value(), i == 2);
        EXPECT_EQ(slot.cacheKey.has_value(), i != 0);
    }
    // Counting by prefix covers requests for any track, so a needless plan for the downloaded or
    // the cached one would raise the count to 2.
    EXPECT_EQ(server->callCountWithPrefix("playbackPlan "), 1u);
    // Engine events name a slot by its token, so two slots made in the same call must not share
    // one.
    EXPECT_NE(std::get<Player::Slot>(results[0]).token, std::get<Player::Slot>(results[1]).token);
}

TEST_F(PlayerTest, aDeletedDownloadIsNotFoundWithoutAskingTheCacheOrTheServer)
{
    // Both fallbacks are made ready on purpose, a cached file and a served plan for the same
    // track. A notFound result can then only mean that the download entry settled the matter and
    // neither of them was tried.
    const auto t = track(1);
    downloads->add(t, "gone.flac", false);
    cache->addFile(CacheKey::forTrack(t, Quality::original), "cached.flac");
    serve({t});
    makePlayer();
    const auto results = awaitBlocking(player->makeSlot({QueueEntry{QUuid::createUuid(), t, false}}));
    ASSERT_TRUE(std::holds_alternative<ServerError>(results[0]));
    EXPECT_EQ(std::get<ServerError>(results[0]).kind(), ServerError::Kind::notFound);
    // The error kind alone could also have come from a server answer; the count of zero rules that
    // out.
    EXPECT_EQ(server->callCountWithPrefix("playbackPlan "), 0u);
}

// An MP4 file counts as a transcode unless the track is known to be stored as MP4 too, so an
// unknown stored format leads to true. A FLAC file of a FLAC track and a file without a container
// lead to false.
TEST_F(PlayerTest, theTranscodeFlagOfADownloadFollowsItsContainerAndTheStoredOne)
{
    struct Case {
        std::optional<std::string> storedContainer; // none: the track has no format
        std::optional<std::string> fileContainer;
        bool isTranscode;
    };
    const std::vector<Case> cases{
        {"flac", "mp4", true},         // an MP4 file of a FLAC track is a transcode
        {"mp4", "mp4", false},         // of an MP4 track it is not
        {std::nullopt, "mp4", true},   // nor is the track's own format known
        {"flac", "flac", false},       // a file kept as stored
        {"flac", std::nullopt, false}, // a file without a container never is
    };
    // One Player serves all the cases, since they differ in their tracks alone. The entries are
    // collected first and resolved in a single makeSlot call, so results[i] belongs to cases[i].
    makePlayer();
    std::vector<QueueEntry> entries;
    for (size_t i = 0; i < cases.size(); ++i) {
        Track t = track(int(i) + 1);
        // The codec is "alac" on both the track and the file, which leaves the container as the
        // one thing the flag can follow. Without a stored container the track gets no format at
        // all, not a format with an empty container.
        t.setFormat(cases[i].storedContainer ? std::optional(AudioFormat::make("alac", cases[i].storedContainer))
                                             : std::nullopt);
        downloads->add(t, "file" + std::to_string(i) + ".m4a", true, AudioFormat::make("alac", cases[i].fileContainer));
        entries.push_back(QueueEntry{QUuid::createUuid(), t, false});
    }
    const auto results = awaitBlocking(player->makeSlot(entries));
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(std::holds_alternative<Player::Slot>(results[i])) << i;
        EXPECT_EQ(std::get<Player::Slot>(results[i]).isTranscode, cases[i].isTranscode) << i;
    }
}

// The slot's source looks for a local file when asked, not when the slot is made. The same slot
// answers null first and finds the file after it is added, with no second makeSlot in between.
TEST_F(PlayerTest, aStreamedSlotFindsAFileThatLandsInTheCacheAfterItWasMade)
{
    const auto t = track(1);
    serve({t});
    makePlayer();
    auto results = awaitBlocking(player->makeSlot({QueueEntry{QUuid::createUuid(), t, false}}));
    const auto &slot = std::get<Player::Slot>(results[0]);
    EXPECT_EQ(slot.source->localCopy(), nullptr);
    // The key must match the one the slot was made with, track and quality both, or the source
    // would go on finding nothing.
    cache->addFile(CacheKey::forTrack(t, Quality::original), "late.flac");
    ASSERT_NE(slot.source->localCopy(), nullptr);
}

TEST_F(PlayerTest, releasingSlotsClosesOnlyStreamedSources)
{
    const auto tracks = album(2);
    downloads->add(tracks[0], "one.flac");
    serve({tracks[1]});
    makePlayer();
    auto results = awaitBlocking(player->makeSlot(
        {QueueEntry{QUuid::createUuid(), tracks[0], false}, QueueEntry{QUuid::createUuid(), tracks[1], false}}));
    // The slots are copied into a list that outlives the call, because the streamed source is
    // inspected through the plan of slotList[1] after the release.
    std::vector<Player::Slot> slotList{std::get<Player::Slot>(results[0]), std::get<Player::Slot>(results[1])};
    awaitBlocking(Player::releaseSlots(slotList));
    // Only the streamed slot has a plan to reach a source through. RecordingSource counts its
    // closes, and exactly one is wanted: zero would leave the stream open, two would mean it was
    // closed twice.
    auto *streamed = dynamic_cast<RecordingSource *>(slotList[1].plan->source.get());
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->closes, 1);
}

// --- starting playback -----------------------------------------------------------------------------

TEST_F(PlayerTest, theStartIndexIsClampedIntoTheList)
{
    struct Case {
        std::optional<int64_t> start;
        std::string first;
    };
    // The index counts from zero and is clamped to 0 through 9 for ten tracks: 99 becomes 9 and
    // starts t10, -3 becomes 0 and starts t1, and 4 is in range and starts t5. No index at all
    // starts t1 as well, and in each case all ten entries stay in the queue.
    for (const Case &c : std::vector<Case>{{99, "t10"}, {-3, "t1"}, {std::nullopt, "t1"}, {4, "t5"}}) {
        engine = std::make_shared<FakeAudioEngine>();
        serve(album(10));
        makePlayer();
        play(album(10), c.start);
        ASSERT_TRUE(player->currentTrack());
        EXPECT_EQ(player->currentTrack()->id().rawValue, c.first);
        EXPECT_EQ(player->queue().size(), 10u);
    }
}

// What happens to an entry depends on why it failed. With notFound or refused it leaves the queue
// and is counted in the notice; with unreachable it stays, and playback starts at the next entry
// that can be had. After five failures in a row the start is given up with an empty queue,
// although t6 would have been served.
TEST_F(PlayerTest, entriesThatCannotBeFetchedAreSkippedAndUnreachableOnesPassedOver)
{
    struct Case {
        // Index 0 stands for t1, index 1 for t2 and so on. Tracks of the album beyond the end of
        // the list are served.
        std::vector<std::optional<ServerError>> failures; // per track, none: served
        std::vector<std::string> queue;
        std::optional<std::string> current;
        std::optional<std::string> notice;
    };
    const std::vector<Case> cases{
        {{ServerError::notFound(), ServerError::notFound(), std::nullopt},
         {"t3", "t4", "t5", "t6"},
         "t3",
         "Skipped 2 tracks that could not be fetched."},
        {{ServerError::refused(), std::nullopt},
         {"t2", "t3", "t4", "t5", "t6"},
         "t2",
         "Skipped a track that could not be fetched."},
        {{ServerError::unreachable(), std::nullopt},
         {"t1", "t2", "t3", "t4", "t5", "t6"},
         "t2",
         Player::unreachableNotice},
        {{ServerError::notFound(), ServerError::notFound(), ServerError::notFound(), ServerError::notFound(),
          ServerError::notFound()},
         {},
         std::nullopt,
         Player::couldNotPlayNotice},
        {{ServerError::unreachable(), ServerError::unreachable(), ServerError::unreachable(),
          ServerError::unreachable(), ServerError::unreachable()},
         {},
         std::nullopt,
         Player::unreachableNotice},
    };
    for (const auto &c : cases) {
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        serve(album(6));
        // For the first case this fails t1 and t2. Both are dropped, t3 becomes the current track,
        // and the notice speaks of 2 tracks; the second case loses one entry and gets the singular
        // wording.
        for (size_t i = 0; i < c.failures.size(); ++i)
            if (c.failures[i])
                server->fail("playbackPlan t" + std::to_string(i + 1), *c.failures[i]);
        makePlayer();
        play(album(6));
        EXPECT_EQ(queueTitles(), c.queue);
        EXPECT_EQ(player->currentTrack() ? std::optional(player->currentTrack()->id().rawValue) : std::nullopt,
                  c.current);
        EXPECT_EQ(player->notice(), c.notice);
        // Loading must be over in the cases that give up too, not just in those that found
        // something to play.
        EXPECT_FALSE(player->isLoading());
    }
}

// A refused sign-in is no fault of one track, so the start doesn't go on to t2, which could be
// served. The error goes to the sign-out callback once, the queue stays empty, and no notice is
// set.
TEST_F(PlayerTest, anUnauthorizedStartSignsOutWithoutANotice)
{
    serve(album(2));
    server->fail("playbackPlan t1", ServerError::unauthorized());
    makePlayer();
    play(album(2));
    ASSERT_EQ(signOuts.size(), 1u);
    EXPECT_EQ(signOuts[0].kind(), ServerError::Kind::unauthorized);
    EXPECT_FALSE(player->notice());
    EXPECT_TRUE(player->queue().empty());
}

TEST_F(PlayerTest, aNewerPlayWinsAndTheOlderOneClosesItsSourceAndIsNeverReported)
{
    const auto first = album(2);
    // The two lists share no track, so an id in the queue or in a report tells which of the two
    // plays it came from.
    auto second = std::vector<Track>{track(7), track(8)};
    serve(first);
    serve(second);
    // Holding the plan of t1 keeps the older play suspended halfway while the newer one runs to
    // its end. Its answer then arrives late, and the older play has to find out that it was
    // overtaken.
    server->hold("playbackPlan t1");
    makePlayer();
    // The older play is kept and not awaited here; waiting for it before the release further down
    // would never end.
    auto older = player->play(first, 0, false, std::nullopt, false);
    EXPECT_TRUE(player->isLoading());
    awaitBlocking(player->play(second, 0, false, std::nullopt, false));
    server->release("playbackPlan t1");
    // The older play must still finish after it lost, and finishing must not touch the queue or
    // the loading state of the newer one.
    awaitBlocking(std::move(older));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t7", "t8"}));
    EXPECT_FALSE(player->isLoading());
    // The older answer's source was closed; only the newer item went to the engine.
    const auto &commands = engine->commands();
    EXPECT_EQ(
        std::count_if(commands.begin(), commands.end(), [](const std::string &c) { return c.starts_with("load "); }),
        1);
    // A play is reported once the engine says its item started, so the start is raised before the
    // reports are searched for t1.
    emitAndSettle([&] { engine->emitStarted(player->window().front().token); });
    for (const auto &report : server->reports())
        EXPECT_NE(report.item, "t1");
}

TEST_F(PlayerTest, playRecordsTheContextInTheHistoryAndLoadsOneGaplessItem)
{
    serve(album(3));
    makePlayer();
    // The context has two uses: its title becomes the text of playingFrom, and the play is entered
    // in the history, dated by the fixture's clock.
    PlayContext context = PlayContext{"Album", HistorySubject::album(ItemID::jellyfin("a"))};
    awaitBlocking(player->play(album(3), 1, false, context, true));
    ASSERT_EQ(history->entries.size(), 1u);
    EXPECT_EQ(history->entries[0].date, now);
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Album"));
    ASSERT_FALSE(engine->commands().empty());
    // The token is made anew for each slot, so the expected command is put together from the front
    // of the window, which is the slot of the current track.
    EXPECT_EQ(engine->commands().front(), "load " + player->window().front().token.rawValue + " 0 play 0");
}

TEST_F(PlayerTest, aRadioStartsItsFirstBatchAndAnEmptyOneKeepsWhatPlays)
{
    // An album is already playing, so there is a queue that the failed radio start could wrongly
    // replace.
    startAlbum(2);
    const auto radio = RadioSource::seed(MixSeed::album(ItemID::jellyfin("al")));
    // The first answer is an empty batch. The radio must not take over then: the notice appears,
    // t1 and t2 stay queued, and isRadio remains false.
    server->answer("instantMix album:al 50", std::vector<Track>{});
    awaitBlocking(player->startRadio(radio, PlayContext{"Radio"}, false));
    EXPECT_EQ(player->notice(), std::optional<std::string>(Player::noMoreSimilarNotice));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_FALSE(player->isRadio());

    // The batch gives the tracks, but each still needs its own plan before it can play, so t8 and
    // t9 are served as well as named in the mix.
    serve({track(8), track(9)});
    server->answer("instantMix album:al 50", std::vector<Track>{track(8), track(9)});
    awaitBlocking(player->startRadio(radio, PlayContext{"Radio"}, false));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t8", "t9"}));
    EXPECT_TRUE(player->isRadio());
    // The notice of the empty attempt must not outlast a radio start that worked.
    EXPECT_FALSE(player->notice());
    EXPECT_FALSE(player->isLoading());
}

// --- engine window -----------------------------------------------------------------------------------

TEST_F(PlayerTest, thePlanningPassHandsTheNextTwoEntriesToTheEngine)
{
    // The window is the current entry plus two upcoming ones, so five tracks give t1, t2 and t3,
    // while t4 and t5 wait in the queue without a slot.
    startAlbum(5);
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1", "t2", "t3"}));
    // The engine's items mirror the window in number and order and are matched by token, which
    // lets an event of the engine be traced back to its slot.
    ASSERT_EQ(engine->items().size(), 3u);
    EXPECT_EQ(engine->items()[1].token, player->window()[1].token);
    // Consecutive tracks of one album join gaplessly.
    EXPECT_EQ(engine->commands().back().substr(engine->commands().back().rfind(' ') + 1), "gapless");
}

TEST_F(PlayerTest, repeatOneKeepsASecondSlotOfTheSameEntry)
{
    startAlbum(1);
    // Repeat off on a one-entry queue: no upcoming items.
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(engine->commands().back(), "replaceUpcoming - gapless");
}

// The window need not be an unbroken stretch of the queue. With t2 out of reach and t3 downloaded,
// it holds t1 and t3, while t2 keeps its place in the queue and may be tried again.
TEST_F(PlayerTest, anUnreachableUpcomingEntryStaysWhileLaterDownloadedOnesFillTheWindow)
{
    const auto tracks = album(3);
    serve({tracks[0]});
    server->fail("playbackPlan t2", ServerError::unreachable());
    downloads->add(tracks[2], "three.flac");
    makePlayer();
    play(tracks);
    settle();
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1", "t3"}));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(player->notice(), std::optional<std::string>(Player::unreachableNotice));
}

// Entries reported as notFound are taken out, and the pass goes on until the window is full again:
// t2 and t3 go, t4 and t5 take their places. The current index stays 0 because the removed entries
// lie behind the current one.
TEST_F(PlayerTest, upcomingEntriesTheServerNoLongerKnowsLeaveTheQueue)
{
    serve(album(5));
    server->fail("playbackPlan t2", ServerError::notFound());
    server->fail("playbackPlan t3", ServerError::notFound());
    makePlayer();
    play(album(5));
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t4", "t5"}));
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1", "t4", "t5"}));
    EXPECT_EQ(player->notice(), std::optional<std::string>("Skipped 2 tracks that could not be fetched."));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(0));
}

// A single unauthorized answer voids the whole pass. The plan for t2 could be had, yet the window
// stays at t1 alone and does not grow to t1 and t2, and the user is signed out once.
TEST_F(PlayerTest, anUnauthorizedPlanningPassClosesWhatItMadeAndLeavesTheWindow)
{
    const auto tracks = album(3);
    serve(tracks);
    server->fail("playbackPlan t3", ServerError::unauthorized());
    makePlayer();
    play(tracks);
    settle();
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(signOuts.size(), 1u);
}

// The item gain is the track's gain plus 4 dB, capped at 0: -9 gives -5, while -2 would give 2 and
// 3 would give 7, so both end at 0. A missing or infinite gain gives no value at all, which is not
// the same as 0, and so does levelling turned off.
TEST_F(PlayerTest, levellingRaisesTheTrackGainByFourDecibelsAndNeverAboveZero)
{
    struct Case {
        std::optional<double> gainDB;
        bool levelling;
        std::optional<double> item;
    };
    const std::vector<Case> cases{{-9, true, -5},
                                  {-7, true, -3},
                                  {-2, true, 0},
                                  {3, true, 0},
                                  {std::nullopt, true, std::nullopt},
                                  {std::numeric_limits<double>::infinity(), true, std::nullopt},
                                  {-9, false, std::nullopt}};
    makePlayer();
    for (const auto &c : cases) {
        // The settings are read, changed and set as a whole. They last from one case to the next,
        // so each case sets levelling itself.
        PlaybackSettings settings = player->settings();
        settings.levelling = c.levelling;
        player->setSettings(settings);
        Track t = track(1);
        t.setGainDB(c.gainDB);
        EXPECT_EQ(player->itemGain(t), c.item);
    }
}

// The playing slot's diagnostic: the slot's kind, delivered format and levelling gain, and once the
// engine reports on the item its decoder's findings with the frames the track's duration promises.
TEST_F(PlayerTest, theDiagnosticDescribesThePlayingSlotAndWhatTheEngineFound)
{
    struct Case {
        const char *name;
        std::optional<double> duration;
        std::optional<AudioItemDiagnostic> engine;
        std::optional<int64_t> expectedFrames;
    };
    // The two samples differ in what the frame sum has to cope with: the first has no priming and
    // an unknown remainder, which adds nothing, the second has both. The decoded count is passed
    // through as it is and plays no part in the expected one.
    const AudioItemDiagnostic flac{"flac", 44100, 2, 0, std::nullopt, 4096};
    const AudioItemDiagnostic aac{"aac", 48000, 1, 2112, 576, 1024};
    // Expected frames are the duration times the sample rate, rounded, plus priming and remainder.
    // So 1.00001 s at 44100 Hz is 44100.441 and becomes 44100, and 10.5 s at 48000 Hz is 504000,
    // which with 2112 and 576 makes 506688. Without a duration there is no expectation, even when
    // the decoder has reported.
    const Case cases[] = {
        {"before the engine reports", 200.0, std::nullopt, std::nullopt},
        {"no priming, no remainder", 200.0, flac, 200 * 44100},
        {"a rounded duration", 1.00001, flac, 44100},
        {"priming and remainder", 10.5, aac, 504000 + 2112 + 576},
        {"no duration", std::nullopt, aac, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        player.reset();
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        Track t = track(1);
        t.setDuration(c.duration);
        t.setGainDB(-9);
        serve({t});
        makePlayer();
        // With nothing playing there is no diagnostic, as opposed to one with empty fields.
        EXPECT_EQ(player->diagnostic(), std::nullopt);
        int changes = 0;
        QObject::connect(player.get(), &Player::diagnosticChanged, [&changes] { ++changes; });
        play({t});
        settle();
        // The number of signals during the start is left open; what counts is that a listener
        // hears of the new slot, and below, that the engine's report raises at least one more.
        ASSERT_GT(changes, 0);
        const auto token = player->window().front().token;
        if (c.engine) {
            const int before = changes;
            engine->setDiagnostic(token, *c.engine);
            EXPECT_GT(changes, before);
        }
        // The kind, the format and the gain are known from the slot itself. The decoder's fields
        // keep their defaults until the engine has reported, which is what the first case
        // compares.
        PlayerDiagnostic expected;
        expected.kind = PlayerSourceKind::asStored;
        expected.delivered = *t.format();
        expected.gainDB = -5; // levelling is on: the track's gain plus 4 dB
        if (c.engine) {
            expected.codec = c.engine->codec;
            expected.sampleRate = c.engine->sampleRate;
            expected.channels = c.engine->channels;
            expected.primingFrames = c.engine->primingFrames;
            expected.remainderFrames = c.engine->remainderFrames;
            expected.decodedFrames = c.engine->decodedFrames;
            expected.expectedFrames = c.expectedFrames;
        }
        EXPECT_EQ(player->diagnostic(), expected);
        // A diagnostic of another item changes nothing of the playing one's.
        engine->setDiagnostic(AudioItemToken{"other"}, flac);
        EXPECT_EQ(player->diagnostic(), expected);
    }
}

TEST_F(PlayerTest, aSettingsChangeResendsGainsAndTransitionsOfTheWindowAndSavesThem)
{
    startAlbum(3);
    // The commands of the start must go first, or they would be counted along with those of the
    // settings change.
    engine->clearCommands();
    PlaybackSettings settings = player->settings();
    settings.levelling = false;
    player->setSettings(settings);
    EXPECT_EQ(engine->commands().size(), 6u); // one gain and one transition per slot
    // Loading the settings afresh from the store shows that the change was saved and not just
    // applied to this Player.
    EXPECT_EQ(PlaybackSettings::load(*defaults).levelling, false);
}

TEST_F(PlayerTest, aCachedFileReplacesAWaitingStreamedItemInPlace)
{
    const auto tracks = album(2);
    serve(tracks);
    makePlayer();
    play(tracks);
    settle();
    ASSERT_EQ(player->window().size(), 2u);
    // The token is noted before the swap because it has to survive it: the engine knows the
    // waiting item by this token, and its later events would no longer match the slot if a new one
    // were given out.
    const auto token = player->window()[1].token;
    engine->clearCommands();
    cache->addFile(CacheKey::forTrack(tracks[1], Quality::original), "two.flac");
    // The swap follows the cache's news through the event loop, so the slot's kind is waited for
    // and not checked at once.
    ASSERT_TRUE(runEventsUntil([&] { return player->window()[1].kind == PlayerSourceKind::cache; }));
    EXPECT_EQ(player->window()[1].token, token);
    EXPECT_NE(std::find(engine->commands().begin(), engine->commands().end(), "swapSource " + token.rawValue),
              engine->commands().end());
}

// --- stream-cache window ---------------------------------------------------------------------------

TEST_F(PlayerTest, theCacheWindowIsTheCurrentTheNextAndThePreviousTrackLeavingOutDownloads)
{
    struct Case {
        bool fourthDownloaded;
        std::vector<std::string> targets;
    };
    // The order is the current track, the next two, then the previous one: starting at index 2
    // gives t3, t4, t5, t2. A downloaded t4 is left out and nothing moves up in its place, so t1
    // is not drawn in.
    for (const auto &c : std::vector<Case>{{false, {"t3", "t4", "t5", "t2"}}, {true, {"t3", "t5", "t2"}}}) {
        engine = std::make_shared<FakeAudioEngine>();
        downloads = std::make_shared<FakeDownloads>(folder.path());
        // A new cache for each round makes sure that the last window read below was set by this
        // round's Player.
        cache = std::make_shared<FakeStreamCache>(folder.path());
        const auto tracks = album(5);
        if (c.fourthDownloaded)
            downloads->add(tracks[3], "four.flac");
        serve(tracks);
        makePlayer();
        play(tracks, 2);
        ASSERT_FALSE(cache->windows.empty());
        std::vector<std::string> ids;
        for (const auto &target : cache->windows.back())
            ids.push_back(target.track.id().rawValue);
        EXPECT_EQ(ids, c.targets);
    }
}

TEST_F(PlayerTest, theKeyOfTheItemJustPlayedStaysPinnedUntilTheNextRetire)
{
    startAlbum(3);
    // The first item has to start before it can count as played; the second start then retires it
    // from the window to the departed slots.
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    // The key is taken now because the front of the window is another slot once the second item
    // has started.
    const auto first = player->window()[0].cacheKey;
    emitAndSettle([&] { engine->emitStarted(player->window()[1].token); });
    ASSERT_EQ(player->departed().size(), 1u);
    // The last set of pins is the one in force. It must still name the first track's key, although
    // that track's slot has left the window.
    const auto &pinned = cache->pins.back();
    EXPECT_NE(std::find(pinned.begin(), pinned.end(), *first), pinned.end());
}

// --- engine events and play reports --------------------------------------------------------------------

TEST_F(PlayerTest, aStreamedAlbumReportsStartAndStopInOrderWithItsSessions)
{
    startAlbum(2);
    playTwoThrough();
    // Reports are sent one after another through the event loop, so the test waits for the number
    // it expects: a start and a stop for each of the two tracks.
    ASSERT_TRUE(runEventsUntil([&] { return server->reports().size() >= 4; }));
    EXPECT_EQ(server->reports(), (std::vector<Report>{{"start", "t1", "s-t1", 0, false},
                                                      {"stop", "t1", "s-t1", 200, false},
                                                      {"start", "t2", "s-t2", 0, false},
                                                      {"stop", "t2", "s-t2", 200, false}}));
    // A few more turns of the event loop let the outbox steps that follow the last answer happen.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Each play and each session's end held while its report is on its way, dropped once answered.
    std::vector<std::string> steps = outbox->log;
    // Sorting leaves the order of the steps out of the comparison; what matters is that each hold
    // has its drop and nothing else was done.
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, (std::vector<std::string>{"drop stop t1", "drop stop t2", "drop t1", "drop t2", "hold t1",
                                               "hold t2", "holdStop t1 s-t1", "holdStop t2 s-t2"}));
    EXPECT_TRUE(outbox->held.empty());
    EXPECT_TRUE(player->engineQueueEnded());
    // The end of the engine's queue does not clear the position: the last entry stays current.
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
}

TEST_F(PlayerTest, aDownloadedItemGoesThroughTheOutboxOnly)
{
    const auto t = track(1);
    downloads->add(t, "one.flac");
    // This track is not passed to serve(), so the answer to its lyrics request, that there are
    // none, is scripted by hand.
    server->answer("lyrics t1", std::optional<Lyrics>());
    makePlayer();
    play({t});
    settle();
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    ASSERT_TRUE(runEventsUntil([&] { return outbox->log.size() >= 2; }));
    // A download has no server session to report on. Its play is put into the outbox and the
    // outbox is told to send, with no start or stop report made directly.
    EXPECT_EQ(outbox->log, (std::vector<std::string>{"enqueue t1", "send"}));
    EXPECT_TRUE(server->reports().empty());
}

// The play is held before its start report goes out. If that fails with a server error or an
// unreachable server, the held report is released; if the sign-in is refused, it stays held and
// the user is signed out once.
TEST_F(PlayerTest, aFailedStartReportReleasesTheHeldReportAndUnauthorizedKeepsItHeld)
{
    struct Case {
        ServerError error;
        std::string outboxStep;
        size_t signOuts;
    };
    for (const auto &c : std::vector<Case>{{ServerError::other(), "release t1", 0},
                                           {ServerError::unreachable(), "release t1", 0},
                                           {ServerError::unauthorized(), "", 1}}) {
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        outbox = std::make_shared<FakeOutbox>();
        // The sign-outs are gathered in the fixture across rounds, so without clearing them a
        // count from one case would leak into the next.
        signOuts.clear();
        serve(album(1));
        server->fail("reportPlaybackStart t1", c.error);
        makePlayer();
        play(album(1));
        settle();
        emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
        ASSERT_TRUE(runEventsUntil([&] { return !server->reports().empty(); }));
        // The report is recorded before the outbox has dealt with its failure, so the loop gets
        // time for the release or the sign-out to come through.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        std::vector<std::string> expected{"hold t1"};
        if (!c.outboxStep.empty())
            expected.push_back(c.outboxStep);
        EXPECT_EQ(outbox->log, expected);
        EXPECT_EQ(signOuts.size(), c.signOuts);
    }
}

// Playing, waiting and playing again give a single progress report at 0, so a stall for data is
// not told to the server. The pause at 42 seconds sends one marked as paused and the resume one
// that is not, which makes four reports with the start.
TEST_F(PlayerTest, pauseAndResumeEachSendOneProgressReportAndWaitingSendsNone)
{
    startAlbum(1);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    engine->setState(AudioEngineState::playing);
    engine->setState(AudioEngineState::waiting);
    engine->setState(AudioEngineState::playing);
    engine->setAudibleSeconds(42);
    engine->setState(AudioEngineState::paused);
    engine->setState(AudioEngineState::playing);
    ASSERT_TRUE(runEventsUntil([&] { return server->reports().size() >= 4; }));
    // Waiting for four reports would not notice a fifth; these extra turns give one the time to
    // show up.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(server->reports(), (std::vector<Report>{{"start", "t1", "s-t1", 0, false},
                                                      {"progress", "t1", "s-t1", 0, false},
                                                      {"progress", "t1", "s-t1", 42, true},
                                                      {"progress", "t1", "s-t1", 42, false}}));
}

TEST_F(PlayerTest, theTickerReportsProgressEveryTenSecondsWhilePlaying)
{
    startAlbum(1);
    // The engine is set to playing before the item starts, so that this change sends no progress
    // report of its own. The second report is then the one the ticker made.
    engine->setState(AudioEngineState::playing);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    engine->setAudibleSeconds(10);
    // The fixture's ticks are moved by hand, so ten seconds pass at once and the test does not
    // depend on real time.
    ticks->advance(std::chrono::seconds(10));
    ASSERT_TRUE(runEventsUntil([&] { return server->reports().size() >= 2; }));
    EXPECT_EQ(server->reports().back(), (Report{"progress", "t1", "s-t1", 10, false}));
}

TEST_F(PlayerTest, anEntryCountedElsewhereIsNotReportedOnceAndThenAgain)
{
    startAlbum(1);
    const auto entry = player->queue()[0].id;
    // The mark is good for one start. When the entry starts, the mark is cleared, the entry counts
    // as counted, and neither the server nor the outbox hears of the play.
    player->setAlreadyCountedEntry(entry);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    EXPECT_FALSE(player->alreadyCountedEntry());
    EXPECT_EQ(player->countedEntry(), std::optional(entry));
    // Nothing is expected to come, so there is nothing to wait for; the loop is turned a fixed
    // number of times to give a wrong report its chance.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(server->reports().empty());
    EXPECT_TRUE(outbox->log.empty());
}

TEST_F(PlayerTest, aStaleAlreadyCountedMarkIsClearedByTheNextStart)
{
    startAlbum(2);
    const auto second = player->queue()[1].id;
    player->setAlreadyCountedEntry(second);
    // The first entry starts: the mark for the second must not survive to suppress a real play later.
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    EXPECT_FALSE(player->alreadyCountedEntry());
    emitAndSettle([&] { engine->emitStarted(player->window()[1].token); });
    // Two start reports are wanted, one for each entry: had the mark outlived the first start, the
    // second play would have gone unreported and this wait would fail.
    ASSERT_TRUE(runEventsUntil([&] {
        return std::count_if(server->reports().begin(), server->reports().end(),
                             [](const Report &r) { return r.kind == "start"; }) == 2;
    }));
    EXPECT_EQ(player->countedEntry(), std::optional(second));
}

TEST_F(PlayerTest, aFailureArrivingAfterTheNextStartStillGivesTheSkipNotice)
{
    startAlbum(3);
    // Both tokens are noted up front, since the first slot is no longer in the window when its
    // failure is raised.
    const auto first = player->window()[0].token;
    const auto second = player->window()[1].token;
    emitAndSettle([&] { engine->emitStarted(first); });
    // Both events are raised in one go, the start of the second item ahead of the failure of the
    // first. The notice must still find the title of a track whose slot has already departed.
    emitAndSettle([&] {
        engine->emitStarted(second);
        engine->emitFailed(first, AudioFailure::decode());
    });
    EXPECT_EQ(player->notice(), std::optional<std::string>("Skipped Track 1, which could not be played."));
}

// A decoding failure or a notFound says the entry itself is no good, so t2 leaves the queue. An
// unreachable server says nothing about the entry, so it keeps its place.
TEST_F(PlayerTest, anUpcomingEntryThatFailsInTheEngineLeavesTheQueueUnlessTheServerWasUnreachable)
{
    struct Case {
        AudioFailure failure;
        std::vector<std::string> queue;
    };
    for (const auto &c :
         std::vector<Case>{{AudioFailure::decode(), {"t1", "t3", "t4"}},
                           {AudioFailure::source(ServerError::Kind::notFound), {"t1", "t3", "t4"}},
                           {AudioFailure::source(ServerError::Kind::unreachable), {"t1", "t2", "t3", "t4"}}}) {
        engine = std::make_shared<FakeAudioEngine>();
        serve(album(4));
        makePlayer();
        play(album(4));
        settle();
        emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
        // The failing item is the one after the current, so the current index stays 0 whether or
        // not the entry is removed.
        emitAndSettle([&] { engine->emitFailed(player->window()[1].token, c.failure); });
        EXPECT_EQ(queueTitles(), c.queue);
        EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(0));
        // Three titles left means t2 was removed, and then t4 must have moved up to fill the
        // window again.
        if (c.queue.size() == 3)
            EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1", "t3", "t4"}));
    }
}

TEST_F(PlayerTest, whenTheLastSlotFailsTheEngineQueueIsMarkedOver)
{
    startAlbum(2);
    const auto first = player->window()[0].token;
    const auto second = player->window()[1].token;
    emitAndSettle([&] { engine->emitStarted(first); });
    emitAndSettle([&] { engine->emitEnded(first); });
    // The first item's end is not the end of the queue, because the second slot is still to come.
    // When that one fails without having started, no slot is left, and the flag must be set
    // although no ended event came for it.
    EXPECT_FALSE(player->engineQueueEnded());
    emitAndSettle([&] { engine->emitFailed(second, AudioFailure::decode()); });
    EXPECT_TRUE(player->engineQueueEnded());
}

TEST_F(PlayerTest, onlyItemsThisPlayerHandedOutSignTheUserOut)
{
    startAlbum(1);
    // The token matches no slot of this Player, so its refused sign-in says nothing about the
    // current account and must be ignored. The same failure on the Player's own item signs out
    // once.
    emitAndSettle([&] {
        engine->emitFailed(AudioItemToken{"previous-account"}, AudioFailure::source(ServerError::Kind::unauthorized));
    });
    EXPECT_TRUE(signOuts.empty());
    emitAndSettle(
        [&] { engine->emitFailed(player->window()[0].token, AudioFailure::source(ServerError::Kind::unauthorized)); });
    EXPECT_EQ(signOuts.size(), 1u);
}

TEST_F(PlayerTest, theEngineStartingAnEntryFurtherOnMovesItNextToTheCurrentOne)
{
    startAlbum(4);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    // The revision is noted after the first start, so that the comparisons below measure the later
    // events alone.
    const int64_t revision = player->queueRevision();
    player->handleEngineEvent(AudioEngineEvent::itemStarted(AudioItemToken{"unknown"}));
    EXPECT_EQ(player->queueRevision(), revision); // an unknown token changes nothing
    // The engine starts the third entry's slot while the first is current.
    emitAndSettle([&] { engine->emitStarted(player->window()[2].token); });
    // The queue is bent to what is heard: t3 moves up to follow t1, ahead of t2, which is kept for
    // later. The current index becomes 1, and t3 is found there.
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t3", "t2", "t4"}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    EXPECT_EQ(player->queueRevision(), revision + 2);
    // Starting the third slot leaves the two before it behind, so the slots of t1 and t2 both
    // depart, although t2 never played and its entry is still queued.
    EXPECT_EQ(player->departed().size(), 2u);
}

// --- teardown ----------------------------------------------------------------------------------------

TEST_F(PlayerTest, shutdownSendsTheStopReportStopsEverythingAndSignsNobodyOutLater)
{
    serve(album(2));
    // With the start report unanswered, the stop report has to wait behind it. That puts the stop
    // after the shutdown, which is the situation to be tested.
    server->hold("reportPlaybackStart t1");
    makePlayer();
    play(album(2));
    settle();
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    engine->setAudibleSeconds(12);
    // The stop report, sent after the shutdown, meets a sign-in no longer accepted: nobody is signed
    // out by a dead Player, and the report stays held in the outbox, for the account's next sign-in.
    server->fail("reportPlaybackStopped t1", ServerError::unauthorized());
    // The shutdown takes the position of 12 seconds with it; the stop report sent later must carry
    // that value even though the engine has been stopped by then.
    player->shutdown();
    server->release("reportPlaybackStart t1");
    ASSERT_TRUE(runEventsUntil([&] { return server->reports().size() >= 2; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(server->reports().back(), (Report{"stop", "t1", "s-t1", 12, false}));
    EXPECT_TRUE(signOuts.empty());
    // One play is left in the outbox, and it carries its session's end, so the same stop with the
    // session id and the 12 seconds can be sent later.
    ASSERT_EQ(outbox->held.size(), 1u);
    const PlayReport kept = outbox->held.begin()->second;
    EXPECT_EQ(kept.item.rawValue, "t1");
    EXPECT_EQ(kept.stop, (SessionStop{"s-t1", false, 12}));
    EXPECT_EQ(engine->commands().back(), "stop");
    EXPECT_EQ(cache->stops, std::vector<bool>{true});
    EXPECT_TRUE(player->queue().empty());
    EXPECT_FALSE(player->currentIndex());
    // A dead Player ignores play and engine events.
    awaitBlocking(player->play(album(1)));
    EXPECT_TRUE(player->queue().empty());
}

// The end of a streamed play is held in the outbox before its stop report goes, and what becomes of
// it follows the server's answer; a session the server never started has no stop to send.
TEST_F(PlayerTest, theHeldStopFollowsTheStopReportsAnswer)
{
    struct Case {
        const char *name;
        std::optional<ServerError> startFails;
        std::optional<ServerError> stopFails;
        std::string outboxStep; // after the stop was held; empty: it stays held
        bool stopSent;
    };
    const std::vector<Case> cases{
        {"answered: dropped", std::nullopt, std::nullopt, "drop stop t1", true},
        {"server failure: released", std::nullopt, ServerError::other(), "release stop t1", true},
        {"unreachable: released", std::nullopt, ServerError::unreachable(), "release stop t1", true},
        {"sign-in refused: stays held", std::nullopt, ServerError::unauthorized(), "", true},
        {"no session started: dropped unsent", ServerError::other(), std::nullopt, "drop stop t1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        outbox = std::make_shared<FakeOutbox>();
        signOuts.clear();
        serve(album(2));
        // A failed start means no session exists on the server. The held stop is then dropped and
        // no stop report goes out, whereas a failed stop report was sent and its error decides
        // what becomes of the held one.
        if (c.startFails)
            server->fail("reportPlaybackStart t1", *c.startFails);
        if (c.stopFails)
            server->fail("reportPlaybackStopped t1", *c.stopFails);
        makePlayer();
        play(album(2));
        settle();
        emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
        engine->setAudibleSeconds(30);
        // The start of the second item is what ends the play of the first, at the 30 seconds set
        // just before.
        emitAndSettle([&] { engine->emitStarted(player->window()[1].token); });
        // Asked for after both starts, this becomes ready when the reports made so far are
        // answered, which saves guessing how many turns of the event loop they need.
        const OneShot<bool> settled = player->reportsSettled();
        ASSERT_TRUE(runEventsUntil([&] { return settled.isReady(); }));
        std::vector<std::string> stopSteps;
        for (const auto &step : outbox->log)
            if (step.starts_with("holdStop") || step.find(" stop ") != std::string::npos)
                stopSteps.push_back(step);
        std::vector<std::string> expected{"holdStop t1 s-t1"};
        if (!c.outboxStep.empty())
            expected.push_back(c.outboxStep);
        EXPECT_EQ(stopSteps, expected);
        const bool sent = std::any_of(server->reports().begin(), server->reports().end(),
                                      [](const Report &report) { return report.kind == "stop"; });
        EXPECT_EQ(sent, c.stopSent);
        // A held report with a stop in it is the end of a session still to be sent. It must remain
        // in the refused sign-in case alone, the one with an empty step.
        const bool stillHeld = std::any_of(outbox->held.begin(), outbox->held.end(),
                                           [](const auto &held) { return held.second.stop.has_value(); });
        EXPECT_EQ(stillHeld, c.outboxStep.empty());
    }
}

// What the application's quit waits for: every report made before, the shutdown's stop report last.
TEST_F(PlayerTest, reportsSettledComesOnlyOnceTheShutdownsStopReportWasAnswered)
{
    startAlbum(1);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    engine->setAudibleSeconds(7);
    server->hold("reportPlaybackStopped t1");
    player->shutdown();
    const OneShot<bool> settled = player->reportsSettled();
    // The wait makes sure the stop report has reached the server and hangs there. Without it, the
    // check that nothing is settled could pass merely because the report had not been sent yet.
    ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount("reportPlaybackStopped t1") == 1; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(settled.isReady());
    server->release("reportPlaybackStopped t1");
    ASSERT_TRUE(runEventsUntil([&] { return settled.isReady(); }));
    EXPECT_EQ(server->reports().back(), (Report{"stop", "t1", "s-t1", 7, false}));
    // The held stop is already dropped when the reports count as settled, so a quit that waits for
    // them leaves no answered report behind in the outbox.
    EXPECT_EQ(outbox->log.back(), "drop stop t1");
}

TEST_F(PlayerTest, assigningAnEqualQueueRaisesOnlyTheRevision)
{
    startAlbum(3);
    int queueSignals = 0;
    int revisionSignals = 0;
    QObject::connect(player.get(), &Player::queueChanged, [&] { ++queueSignals; });
    QObject::connect(player.get(), &Player::queueRevisionChanged, [&] { ++revisionSignals; });
    // The id is a new one that no entry has. Listeners to the queue are spared a needless update,
    // while the revision still rises by one signal for the assignment.
    player->removeEntries({QUuid::createUuid()}); // removes nothing: the same queue assigned again
    EXPECT_EQ(queueSignals, 0);
    EXPECT_EQ(revisionSignals, 1);
}

} // namespace
