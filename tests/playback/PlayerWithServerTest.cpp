// The Player with the real audio engine (into the WAV file sink), the Jellyfin client against the fake
// server and the real outbox store over an offline index; the downloads and the stream cache are the
// player tests' fakes over real FLAC files. Covers where each item's bytes come from, what the server
// is told of each play, an unreachable server, and answers that arrive after the user moved on.
#include "OstrelAudio/engine/AudioEngine.h"
#include "OstrelAudio/output/WavFileSink.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlayback/Player.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "OstrelStore/outbox/OutboxStore.h"
#include "tests/playback/PlayerFakes.h"
#include "tests/playback/ServedAlbum.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace ostrel::test {
namespace {

constexpr const char *userID = "4f0a4f0a4f0a4f0a4f0a4f0a4f0a4f0a";

// Where the fake server holds a request until the test opens it (a handler waits at most 30 s, so a
// failing test still ends).
class Gate {
public:
    ~Gate() { open(); }
    void open()
    {
        std::call_once(m_once, [this] { m_promise.set_value(); });
    }
    void wait() const { m_opened.wait_for(std::chrono::seconds(30)); }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_opened = m_promise.get_future().share();
    std::once_flag m_once;
};

// Answers the length probe of a playback plan for a file of that size once the gate is open.
FakeJellyfin::Handler heldProbe(std::shared_ptr<Gate> gate, qint64 size)
{
    return [gate = std::move(gate), size](const FakeJellyfin::Request &) {
        gate->wait();
        FakeJellyfin::Response answer;
        answer.status = 206;
        answer.contentType = "audio/flac";
        answer.headers = {{"Content-Range", "bytes 0-0/" + std::to_string(size)}};
        answer.body = "f";
        return answer;
    };
}

// An address where nothing listens: the port of a fake server that has gone.
QUrl deadAddress()
{
    const FakeJellyfin gone;
    return gone.url("");
}

class PlayerWithServerTest : public ::testing::Test {
protected:
    // Where an item started: its track id and the kind of its source.
    struct Started {
        std::string item;
        PlayerSourceKind kind;
        bool operator==(const Started &) const = default;
    };

    void SetUp() override
    {
        ASSERT_TRUE(files.available());
        album.emplace(files, server, std::vector<int64_t>{30000, 20000, 25000, 22050});
        ASSERT_TRUE(state.isValid());
    }

    void TearDown() override { stop(); }

    const ServedAlbum::Served &served(size_t n) const { return album->tracks()[n]; }
    // The tracks in that order, numbered in it, so that each follows the one before on the album.
    std::vector<Track> tracks(const std::vector<size_t> &numbers) const
    {
        std::vector<Track> list;
        for (const size_t n : numbers) {
            list.push_back(served(n).track);
            list.back().setIndexNumber(int64_t(list.size()));
        }
        return list;
    }

    // A download of the track whose file is a copy of the served one (or missing).
    void download(size_t n, bool withFile = true)
    {
        const std::string name = served(n).id + ".flac";
        if (withFile) {
            ASSERT_TRUE(QFile::copy(served(n).path, QDir(downloadsDir()).filePath(QString::fromStdString(name))));
        }
        downloads->add(served(n).track, name, false);
    }

    // A stream-cache file of the track at the original quality.
    void cache(size_t n)
    {
        streamCache->addFile(CacheKey::forTrack(served(n).track, Quality::original), served(n).id + ".flac",
                             readFile(served(n).path));
    }

    // Makes the services and the Player, the server's client pointing at the address given (the fake
    // server's by default). A second call starts over with new ones and a new offline index.
    void start(std::optional<QUrl> address = std::nullopt)
    {
        stop();
        ++m_run;
        const QString run = state.filePath(QString::number(m_run));
        ASSERT_TRUE(QDir().mkpath(run + "/Downloads") && QDir().mkpath(run + "/Cache"));
        downloads = std::make_shared<FakeDownloads>(downloadsDir());
        streamCache = std::make_shared<FakeStreamCache>(run + "/Cache");
        server.clearRequests();
        started.clear();
        out = run + "/out.wav";

        const Account account{address.value_or(server.url("")), std::nullopt, userID, "tester", "token"};
        jellyfin = std::make_shared<JellyfinServer>(JellyfinServerOptions{
            .serverURL = account.serverURL,
            .token = account.token,
            .userID = account.userID,
            .deviceID = "ostrel-test",
            .deviceName = "test",
            .appVersion = "0",
        });
        AudioEngine::Options options;
        options.followOutputDevice = false;
        options.initialRate = double(ServedAlbum::sampleRate);
        options.makeRenderer = [path = out](int64_t rate) -> std::unique_ptr<OutputRenderer> {
            return std::make_unique<WavFileSink>(path, int(rate));
        };
        engine = std::make_shared<AudioEngine>(std::move(options));
        index = std::make_shared<OfflineIndex>(run);
        network = std::make_shared<NetworkMonitor>();
        outbox = std::make_shared<OutboxStore>(account, index, jellyfin, *network, [](const ServerError &) {});

        Player::Services services;
        services.engine = engine;
        services.server = jellyfin;
        services.downloads = downloads;
        services.streamCache = streamCache;
        services.outbox = outbox;
        services.network = network;
        services.onServerError = [this](ServerError error) { signOuts.push_back(error); };
        services.eventObserver = [this](const AudioEngineEvent &event) {
            if (event.kind() != AudioEngineEvent::Kind::itemStarted)
                return;
            for (const auto &slot : player->window())
                if (slot.token == event.token())
                    started.push_back({slot.track.id().rawValue, slot.kind});
        };
        player = std::make_unique<Player>(std::move(services));
    }

    // Ends the Player and the engine (which completes the WAV file).
    void stop()
    {
        if (player)
            player->shutdown();
        player.reset();
        // The cancelled tasks resume through posted wake-ups and end.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        outbox.reset();
        index.reset();
        engine.reset();
    }

    QString downloadsDir() const { return state.filePath(QString::number(m_run) + "/Downloads"); }

    // The file sink plays faster than real time, so a short first item could end before the planning
    // pass has handed the engine its upcoming items. A streamed first entry holds the engine instead:
    // the server holds its bytes after the first few kilobytes until the window holds that many slots.
    void holdTheStreamOf(size_t n)
    {
        FakeJellyfin::FileOptions options;
        options.pacing.holdAfter = 4096;
        server.setFileOptions("/Audio/" + served(n).id + "/universal", options);
    }
    // The last n items started. The start of a first item whose bytes were held at its load is not
    // always announced by the engine, so the checks read the items after it.
    std::vector<Started> lastStarted(size_t n) const
    {
        return started.size() < n ? started : std::vector<Started>(started.end() - ptrdiff_t(n), started.end());
    }
    void releaseOncePlanned(size_t windowSize)
    {
        ASSERT_TRUE(
            runEventsUntil([&] { return player->window().size() == windowSize && server.heldBodyCount() > 0; }));
        server.releaseHeldBodies();
    }

    // Plays until the track has started and every report and outbox send made so far has finished.
    // The end of the last item is not what the tests wait for: when the file sink runs dry right at the
    // end of the engine's last audio, the engine can stay waiting there without announcing that end.
    bool playUntilStarted(size_t n)
    {
        return runEventsUntil([&] {
            const bool hasStarted = std::any_of(started.begin(), started.end(),
                                                [&](const Started &item) { return item.item == served(n).id; });
            return hasStarted && player->reportsInFlight() == 0 && !outbox->isSending();
        });
    }

    // Every request the server received for the track's audio.
    std::vector<FakeJellyfin::Request> audioRequests(size_t n) const
    {
        std::vector<FakeJellyfin::Request> found;
        for (const auto &request : server.requests())
            if (request.path == "/Audio/" + served(n).id + "/universal")
                found.push_back(request);
        return found;
    }

    // The items of the session reports, or of the start reports alone.
    std::vector<std::string> reportedItems(bool startsOnly = false) const
    {
        std::vector<std::string> items;
        for (const auto &report : album->sessionReports())
            if (!startsOnly || report.path == "/Sessions/Playing")
                items.push_back(report.item);
        return items;
    }

    std::vector<std::string> queueItems() const
    {
        std::vector<std::string> items;
        for (const auto &entry : player->queue())
            items.push_back(entry.track.id().rawValue);
        return items;
    }

    FfmpegFixtures files;
    FakeJellyfin server;
    std::optional<ServedAlbum> album;
    QTemporaryDir state;
    int m_run = 0;
    QString out;
    std::shared_ptr<JellyfinServer> jellyfin;
    std::shared_ptr<AudioEngine> engine;
    std::shared_ptr<OfflineIndex> index;
    std::shared_ptr<NetworkMonitor> network;
    std::shared_ptr<OutboxStore> outbox;
    std::shared_ptr<FakeDownloads> downloads;
    std::shared_ptr<FakeStreamCache> streamCache;
    std::vector<Started> started;
    std::vector<ServerError> signOuts;
    std::unique_ptr<Player> player; // last: goes first
};

TEST_F(PlayerWithServerTest, streamedDownloadedAndCachedItemsPlayFromTheirSourcesAndOnlyTheStreamedOneAsksTheServer)
{
    start();
    download(0);
    cache(1);
    holdTheStreamOf(2);
    auto playing = player->play(tracks({2, 0, 1}));
    releaseOncePlanned(3);
    ASSERT_TRUE(playUntilStarted(1));

    const std::vector<Started> later{{served(0).id, PlayerSourceKind::download},
                                     {served(1).id, PlayerSourceKind::cache}};
    EXPECT_EQ(lastStarted(2), later);
    EXPECT_TRUE(audioRequests(0).empty());
    EXPECT_TRUE(audioRequests(1).empty());
    EXPECT_GT(album->planRequests(served(2).id), 0u);

    // The streamed item is reported to its session; the other two are marked played through the
    // outbox, which keeps nothing once the server took them.
    const auto reports = album->sessionReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].path, "/Sessions/Playing");
    EXPECT_EQ(reports[1].path, "/Sessions/Playing/Stopped");
    EXPECT_EQ(reportedItems(), (std::vector<std::string>{served(2).id, served(2).id}));
    EXPECT_EQ(reports[1].positionTicks, ServedAlbum::ticks(served(2).frames));
    EXPECT_EQ(album->playedMarks(), (std::vector<std::string>{served(0).id, served(1).id}));
    EXPECT_EQ(outbox->pendingCount(), 0);
    EXPECT_TRUE(index->reports(Account{server.url(""), std::nullopt, userID, "tester", "token"}.key()).empty());
}

TEST_F(PlayerWithServerTest, aDeletedDownloadIsSkippedWithoutAskingTheServer)
{
    struct Case {
        const char *name;
        std::vector<size_t> order; // track 0 is the deleted download
        std::vector<size_t> played;
    };
    const std::vector<Case> cases{
        {"the first entry", {0, 1}, {1}},
        {"an upcoming entry", {1, 0, 2}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        download(0, false);
        holdTheStreamOf(c.played.front());
        auto playing = player->play(tracks(c.order));
        releaseOncePlanned(c.played.size());
        ASSERT_TRUE(playUntilStarted(c.played.back()));

        std::vector<Started> expected;
        std::vector<std::string> queue;
        for (const size_t n : c.played) {
            expected.push_back({served(n).id, PlayerSourceKind::asStored});
            queue.push_back(served(n).id);
        }
        EXPECT_EQ(lastStarted(expected.size() - 1), std::vector<Started>(expected.begin() + 1, expected.end()));
        EXPECT_EQ(queueItems(), queue);
        EXPECT_EQ(player->notice(), std::optional<std::string>("Skipped a track that could not be fetched."));
        EXPECT_TRUE(audioRequests(0).empty()) << "no fallback to the server";
    }
}

TEST_F(PlayerWithServerTest, withTheServerDownALaterDownloadedEntryStillPlays)
{
    start(deadAddress());
    download(0);
    auto playing = player->play(tracks({1, 0}));
    ASSERT_TRUE(playUntilStarted(0));

    EXPECT_EQ(started, (std::vector<Started>{{served(0).id, PlayerSourceKind::download}}));
    EXPECT_EQ(player->notice(), std::optional<std::string>(Player::unreachableNotice));
    EXPECT_EQ(queueItems(), (std::vector<std::string>{served(1).id, served(0).id}))
        << "the unreachable entry stays in the queue";
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    EXPECT_EQ(outbox->pendingCount(), 1) << "the play waits in the outbox";
    EXPECT_TRUE(signOuts.empty());
}

TEST_F(PlayerWithServerTest, anUnreachableUpcomingEntryStaysWhileALaterDownloadedOnePlays)
{
    // A server behind a proxy that cannot reach it answers 503 for the second entry's audio.
    server.route("GET", "/Audio/" + served(1).id + "/universal", FakeJellyfin::Response::withStatus(503));
    start();
    download(0);
    holdTheStreamOf(3);
    auto playing = player->play(tracks({3, 1, 0}));
    releaseOncePlanned(2);
    ASSERT_TRUE(playUntilStarted(0));

    EXPECT_EQ(lastStarted(1), (std::vector<Started>{{served(0).id, PlayerSourceKind::download}}));
    EXPECT_EQ(std::count(started.begin(), started.end(), Started{served(1).id, PlayerSourceKind::asStored}), 0);

    EXPECT_EQ(player->notice(), std::optional<std::string>(Player::unreachableNotice));
    EXPECT_EQ(player->queue().size(), 3u) << "the unreachable entry stays in the queue";
    EXPECT_EQ(player->currentTrack()->id().rawValue, served(0).id);
    EXPECT_EQ(album->playedMarks(), std::vector<std::string>{served(0).id});
    EXPECT_TRUE(signOuts.empty());
}

TEST_F(PlayerWithServerTest, aStoredTrackStartsOnAServerThatIsSlowerThanTenSecondsForEveryAnswer)
{
    // Slow, not gone: the length probe and the reads are waited for as long as any request.
    server.setAnswerDelay(std::chrono::seconds(12));
    start();
    auto playing = player->play(tracks({0}));
    // Its length came (the plan is made), and its first read is answered and decoded.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            const auto diagnostic = player->diagnostic();
            return diagnostic && diagnostic->decodedFrames.value_or(0) > 0;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(player->diagnostic()->kind, PlayerSourceKind::asStored);
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(0));
    EXPECT_FALSE(player->notice()) << "nothing failed";
    server.setAnswerDelay(std::chrono::milliseconds(0));
}

TEST_F(PlayerWithServerTest, aPlayWhileTheServerIsDownIsMarkedPlayedOnceWithinSecondsOfItsReturn)
{
    // The server answers the reports and the user data with 503 (out of reach) until it is back; the
    // network stays up all along, as when only the server is down.
    const auto down = std::make_shared<std::atomic<bool>>(true);
    const auto unlessDown = [down](FakeJellyfin::Response answer) {
        return [down, answer](const FakeJellyfin::Request &) {
            return *down ? FakeJellyfin::Response::withStatus(503) : answer;
        };
    };
    server.route("POST", "/Sessions/Playing", unlessDown(FakeJellyfin::Response::withStatus(204)));
    server.route("POST", "/Sessions/Playing/Progress", unlessDown(FakeJellyfin::Response::withStatus(204)));
    server.route("POST", "/Sessions/Playing/Stopped", unlessDown(FakeJellyfin::Response::withStatus(204)));
    server.route("GET", "/UserItems/" + served(0).id + "/UserData", unlessDown(FakeJellyfin::Response::json("{}")));
    start();
    auto playing = player->play(tracks({0}));
    ASSERT_TRUE(playUntilStarted(0));
    EXPECT_EQ(outbox->pendingCount(), 1) << "the held report was released";
    player->seek(0.5); // a progress report
    player->shutdown();
    ASSERT_TRUE(runEventsUntil([&] { return player->reportsInFlight() == 0 && !outbox->isSending(); }));
    EXPECT_EQ(album->sessionReports().size(), 1u) << "the start was tried; a session it did not open gets no stop";
    EXPECT_TRUE(server.requests("POST", "/Sessions/Playing/Progress").empty()) << "nor a progress report";
    EXPECT_TRUE(album->playedMarks().empty());

    // The server answers again: the play is marked within seconds, once, with no help from the network.
    *down = false;
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        runEventsUntil([&] { return outbox->pendingCount() == 0 && !outbox->isSending(); }, std::chrono::seconds(15)));
    EXPECT_LT(std::chrono::steady_clock::now() - back, OutboxStore::retryInterval + std::chrono::seconds(3));
    EXPECT_EQ(album->playedMarks(), std::vector<std::string>{served(0).id});
    EXPECT_EQ(album->sessionReports().size(), 1u);
}

TEST_F(PlayerWithServerTest, aPlayOvertakenWhileItsPlanIsOnTheWayIsNeverPlayedNorReported)
{
    auto gate = std::make_shared<Gate>();
    server.route("GET", "/Audio/" + served(0).id + "/universal", heldProbe(gate, 1000));
    start();
    auto first = player->play(tracks({0}));
    ASSERT_TRUE(runEventsUntil([&] { return !audioRequests(0).empty(); }));
    auto second = player->play(tracks({1}));
    ASSERT_TRUE(runEventsUntil([&] { return !started.empty(); }));
    gate->open(); // the first play's plan arrives now
    ASSERT_TRUE(runEventsUntil([&] { return first.isReady(); }));
    ASSERT_TRUE(playUntilStarted(1));

    EXPECT_EQ(started, (std::vector<Started>{{served(1).id, PlayerSourceKind::asStored}}));
    EXPECT_EQ(queueItems(), std::vector<std::string>{served(1).id});
    EXPECT_EQ(reportedItems(true), std::vector<std::string>{served(1).id});
    const auto reported = reportedItems();
    EXPECT_EQ(std::count(reported.begin(), reported.end(), served(0).id), 0);
    EXPECT_EQ(audioRequests(0).size(), 1u) << "only the length probe: nothing read the old source";
    EXPECT_FALSE(player->isLoading());
}

TEST_F(PlayerWithServerTest, twoQuickNextsNeverPlayNorReportTheEntryPassedOver)
{
    // The second entry's plans (the planning pass's and the first next's) wait at the server while the
    // second next goes on to the third entry.
    auto gate = std::make_shared<Gate>();
    server.route("GET", "/Audio/" + served(1).id + "/universal", heldProbe(gate, 1000));
    start();
    auto playing = player->play(tracks({0, 1, 2}));
    ASSERT_TRUE(runEventsUntil([&] { return !started.empty() && !audioRequests(1).empty(); }));
    player->next();
    ASSERT_TRUE(runEventsUntil([&] { return audioRequests(1).size() >= 2; }));
    player->next();
    ASSERT_TRUE(runEventsUntil([&] { return started.size() == 2; }));
    gate->open();
    ASSERT_TRUE(runEventsUntil([&] { return player->epoch() > 0 && audioRequests(1).size() >= 2; }));
    ASSERT_TRUE(playUntilStarted(2));

    EXPECT_EQ(started, (std::vector<Started>{{served(0).id, PlayerSourceKind::asStored},
                                             {served(2).id, PlayerSourceKind::asStored}}));
    const auto reported = reportedItems();
    EXPECT_EQ(std::count(reported.begin(), reported.end(), served(1).id), 0);
    EXPECT_EQ(reportedItems(true), (std::vector<std::string>{served(0).id, served(2).id}));
    for (const auto &request : audioRequests(1))
        EXPECT_EQ(request.header("Range"), std::optional<std::string>("bytes=0-0")) << "only length probes";
}

} // namespace
} // namespace ostrel::test
