#pragma once
// The Player's test fixture: a Player over a fake engine, a scripted server and fake stores, with
// helpers that play a streamed album and let the Player's tasks run.
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "tests/playback/PlayerFakes.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/RunEventsUntil.h"
#include "tests/support/ScriptedMusicServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace ostrel::test {

class PlayerFixture : public ::testing::Test {
protected:
    PlayerFixture()
    {
        downloads = std::make_shared<FakeDownloads>(folder.path());
        cache = std::make_shared<FakeStreamCache>(folder.path());
        PlaybackSettings settings;
        settings.sweetFades = false;
        settings.autoplay = false; // the tests of autoplay switch it on
        settings.save(*defaults);
    }

    // The Player's loops end on the event loop's next turns once it is gone.
    void TearDown() override
    {
        player.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    void makePlayer()
    {
        Player::Services services;
        services.engine = engine;
        services.server = server;
        services.downloads = downloads;
        services.streamCache = cache;
        services.outbox = outbox;
        services.history = history;
        services.network = network;
        services.defaults = defaults;
        services.clock = [this] { return now; };
        services.tickClock = ticks;
        services.onServerError = [this](ServerError error) { signOuts.push_back(error); };
        services.artwork = artwork;
        player = std::make_unique<Player>(std::move(services));
    }

    // Scripts a plan for each track.
    void serve(const std::vector<Track> &tracks)
    {
        for (const auto &t : tracks) {
            server->answer("playbackPlan " + t.id().rawValue, plan(t));
            server->succeed("reportPlaybackStart " + t.id().rawValue);
            server->succeed("reportPlaybackProgress " + t.id().rawValue);
            server->succeed("reportPlaybackStopped " + t.id().rawValue);
            server->answer("lyrics " + t.id().rawValue, std::optional<Lyrics>());
        }
    }

    static std::vector<Track> album(int count)
    {
        std::vector<Track> tracks;
        for (int i = 1; i <= count; ++i)
            tracks.push_back(track(i));
        return tracks;
    }

    void play(std::vector<Track> tracks, std::optional<int64_t> start = std::nullopt)
    {
        awaitBlocking(player->play(std::move(tracks), start, false, PlayContext{"Album"}, true));
    }

    // A Player playing a streamed album of n tracks, with its first planning pass done.
    void startAlbum(int n)
    {
        serve(album(n));
        makePlayer();
        play(album(n));
        settle();
    }

    // Lets the planning pass (and every task it starts) run.
    void settle()
    {
        const int64_t target = engineCommandCount() + 1;
        runEventsUntil([&] { return engineCommandCount() >= target; }, std::chrono::milliseconds(300));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    int64_t engineCommandCount() const { return int64_t(engine->commands().size()); }

    std::vector<std::string> queueTitles() const
    {
        std::vector<std::string> titles;
        for (const auto &entry : player->queue())
            titles.push_back(entry.track.id().rawValue);
        return titles;
    }
    std::vector<std::string> windowIDs() const
    {
        std::vector<std::string> ids;
        for (const auto &slot : player->window())
            ids.push_back(slot.track.id().rawValue);
        return ids;
    }
    // The engine plays the window's first two items through: the first starts, ends as the second
    // starts, and the second ends.
    void playTwoThrough()
    {
        const auto first = player->window()[0].token;
        const auto second = player->window()[1].token;
        emitAndSettle([&] { engine->emitStarted(first); });
        emitAndSettle([&] {
            engine->emitEnded(first);
            engine->emitStarted(second);
        });
        emitAndSettle([&] { engine->emitEnded(second); });
    }

    // Emits an event and waits until the Player has taken it.
    void emitAndSettle(const std::function<void()> &cause)
    {
        cause();
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents();
        settle();
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeAudioEngine> engine = std::make_shared<FakeAudioEngine>();
    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::shared_ptr<FakeDownloads> downloads;
    std::shared_ptr<FakeStreamCache> cache;
    std::shared_ptr<FakeOutbox> outbox = std::make_shared<FakeOutbox>();
    std::shared_ptr<FakeHistory> history = std::make_shared<FakeHistory>();
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    std::shared_ptr<MemorySettingsStore> defaults = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<ManualClock> ticks = std::make_shared<ManualClock>();
    Date now{1000};
    std::vector<ServerError> signOuts;
    std::shared_ptr<CoverImages> artwork; // no covers when none
    std::unique_ptr<Player> player;
};

} // namespace ostrel::test
