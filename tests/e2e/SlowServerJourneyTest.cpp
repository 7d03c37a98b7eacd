// A server that stops answering or answers slowly, as a person meets it on the real application against
// the fake Jellyfin:
// - stopped (its library reads never answered): the home page and then the Albums page each say, while
//   they go on waiting, that the server is slow to answer, and neither asks again meanwhile;
// - every answer late: an album started through ostrel-ctl has its track list and its details asked for
//   together, the first track's audio asked for before anything else of its play and of the tracks after
//   it, and no upcoming track's plan asked for twice.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/playback/ServedAlbum.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;
using namespace std::chrono_literals;

const Control slowText = Control::label("Your Jellyfin server is slow to answer.");
const Control unreachableText = Control::label("Can't reach your Jellyfin server.");

bool isAudioOf(const FakeJellyfin::Request &request, const std::string &track)
{
    return request.method == "GET" && request.path == "/Audio/" + track + "/universal";
}

// A playback plan's length probe: one byte, asked in a play session.
bool isProbe(const FakeJellyfin::Request &request)
{
    return request.header("Range") == std::optional<std::string>("bytes=0-0") && request.queryValue("playSessionId");
}

class SlowServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
    }

    void TearDown() override
    {
        if (HasFailure()) {
            // What the server saw, in milliseconds from the first request: says what went out when.
            const auto requests = m_server.fake().requests();
            for (const FakeJellyfin::Request &request : requests)
                std::fprintf(stderr, "  %6lld ms %s %s %s\n",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        request.arrived - requests.front().arrived)
                                                        .count()),
                             request.method.c_str(), request.target.c_str(),
                             request.header("Range").value_or("").c_str());
        }
        endJourney(m_app);
    }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    static int ctl(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        if (!process.waitForStarted(10000) || !process.waitForFinished(120000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    std::vector<FakeJellyfin::Request> audioRequests(const std::string &track)
    {
        std::vector<FakeJellyfin::Request> found;
        for (FakeJellyfin::Request &request : m_server.fake().requests())
            if (isAudioOf(request, track))
                found.push_back(std::move(request));
        return found;
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(SlowServer, aStoppedServerIsSaidToBeSlowOnTheHomePageAndOnAPageWhileTheyGoOnWaiting)
{
    // The server signs the person in, then answers none of the library's reads (as when its process is
    // stopped: the connections are taken, no answer comes). The fake ends them when the test ends.
    m_server.fake().setFallback([](const FakeJellyfin::Request &request) {
        Response held = request.method == "GET" ? Response::json(R"({"Items":[],"TotalRecordCount":0})")
                                                : Response::withStatus(204);
        held.delay = std::chrono::hours(1);
        return held;
    });
    signIn();

    ASSERT_TRUE(m_screen.find(slowText)) << "the home page says why nothing comes";
    EXPECT_FALSE(m_screen.isShowing(unreachableText)) << "it is still waiting, not failed";

    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    ASSERT_TRUE(m_screen.waitGone(slowText)) << "the home page's notice went with it";
    ASSERT_TRUE(m_screen.find(Control::ofRole("animation"))) << "the page shows its spinner while it waits";
    ASSERT_TRUE(m_screen.find(slowText)) << "the Albums page says so too, once it has waited long";
    EXPECT_FALSE(m_screen.isShowing(unreachableText));

    // Waiting is not asking again: no read went out twice.
    std::vector<std::string> asked;
    for (const FakeJellyfin::Request &request : m_server.fake().requests())
        if (request.method == "GET")
            asked.push_back(request.target);
    std::sort(asked.begin(), asked.end());
    const auto again = std::adjacent_find(asked.begin(), asked.end());
    EXPECT_EQ(again, asked.end()) << "sent again while waiting: " << *again;
}

TEST_F(SlowServer, anAlbumStartedOnASlowServerAsksTogetherAndForTheFirstTracksAudioFirst)
{
    // Three stored FLAC tracks of 30 s, played as stored: each track's plan probes its length first.
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    const int64_t length = ServedAlbum::sampleRate * 30;
    ServedAlbum album(files, m_server.fake(), {length, length, length});
    const auto &tracks = album.tracks();
    signIn();

    // Every answer now takes this long (a few seconds: the test stays short).
    constexpr auto late = 4s;
    m_server.fake().clearRequests();
    m_server.fake().setAnswerDelay(late);
    QElapsedTimer clock;
    clock.start();
    const std::string item = std::string(R"({"id":{"kind":"jellyfin","rawValue":")") + ServedAlbum::albumID +
                             R"("},"kind":"album","name":"Sines"})";
    ASSERT_EQ(ctl({QStringLiteral("play-item"), QString::fromStdString(item)}), 0);
    ASSERT_TRUE(runEventsUntil(
        [&] {
            for (const auto &report : album.sessionReports())
                if (report.path == "/Sessions/Playing" && report.item == tracks[0].id)
                    return true;
            return false;
        },
        60s))
        << "the first track plays";
    std::fprintf(stderr,
                 "[ figure ] the first track's start report came %lld ms after play-item (answers %lld s late)\n",
                 static_cast<long long>(clock.elapsed()), static_cast<long long>(late.count()));

    // The album's tracks and its details went out together, not one after the other.
    const auto requests = m_server.fake().requests();
    const auto firstOf = [&](auto matches) { return std::find_if(requests.begin(), requests.end(), matches); };
    const auto trackList = firstOf([](const FakeJellyfin::Request &request) {
        return request.path == "/Items" && request.queryValue("parentId") == ServedAlbum::albumID;
    });
    const auto details = firstOf([](const FakeJellyfin::Request &request) {
        return request.path == "/Items" && request.queryValue("ids") == ServedAlbum::albumID;
    });
    ASSERT_NE(trackList, requests.end());
    ASSERT_NE(details, requests.end());
    const auto apart = std::chrono::abs(details->arrived - trackList->arrived);
    EXPECT_LT(apart, late / 2) << "the details waited "
                               << std::chrono::duration_cast<std::chrono::milliseconds>(apart).count()
                               << " ms for the track list";

    // The first track's audio went out before anything else the session asks for it (its lyrics,
    // suggestions) and before anything of the tracks after it.
    const auto firstRead = firstOf(
        [&](const FakeJellyfin::Request &request) { return isAudioOf(request, tracks[0].id) && !isProbe(request); });
    ASSERT_NE(firstRead, requests.end()) << "the first track's audio was read";
    for (auto request = requests.begin(); request != firstRead; ++request) {
        const bool lists = request->path == "/Items";
        const bool firstAudio = isAudioOf(*request, tracks[0].id);
        const bool settings = request->path.starts_with("/DisplayPreferences/");
        EXPECT_TRUE(lists || firstAudio || settings)
            << request->method << " " << request->target << " went out before the first track's audio";
    }

    // Let the upcoming tracks be planned and copied, then wait as long again as an answer takes, for any
    // second ask to show.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            const auto second = audioRequests(tracks[1].id);
            return std::count_if(second.begin(), second.end(), isProbe) >= 1 &&
                   std::count_if(second.begin(), second.end(),
                                 [](const FakeJellyfin::Request &request) { return !request.header("Range"); }) >= 1;
        },
        60s))
        << "the second track is planned and copied";
    runEventsUntil([] { return false; }, 3 * late);
    for (const auto &later : {tracks[1].id, tracks[2].id}) {
        const auto asked = audioRequests(later);
        EXPECT_LE(std::count_if(asked.begin(), asked.end(), isProbe), 1) << later << "'s plan was asked for again";
    }
    EXPECT_TRUE(m_app.quit());
}

TEST_F(SlowServer, quittingWhileATracksLengthIsAskedForEndsCleanly)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    const int64_t length = ServedAlbum::sampleRate * 30;
    ServedAlbum album(files, m_server.fake(), {length, length});
    const std::string first = album.tracks()[0].id;
    // The first track's audio is never answered (its length probe waits, as on a stopped server).
    Response held = Response::withStatus(206);
    held.delay = std::chrono::hours(1);
    m_server.fake().route("GET", "/Audio/" + first + "/universal", held);
    signIn();

    // ostrel-ctl waits for the play to start; it is ended with the application.
    QProcess playing;
    playing.setProcessChannelMode(QProcess::ForwardedChannels);
    const std::string item = std::string(R"({"id":{"kind":"jellyfin","rawValue":")") + ServedAlbum::albumID +
                             R"("},"kind":"album","name":"Sines"})";
    playing.start(QStringLiteral(OSTREL_CTL_BINARY), {QStringLiteral("play-item"), QString::fromStdString(item)});
    ASSERT_TRUE(playing.waitForStarted(10000));
    ASSERT_TRUE(runEventsUntil([&] { return !audioRequests(first).empty(); }, 60s)) << "the length probe went out";
    runEventsUntil([] { return false; }, 1s);
    // Quitting now leaves nothing behind (the sanitizers' leak check ends the process with a failure).
    EXPECT_TRUE(m_app.quit());
    if (!playing.waitForFinished(20000))
        playing.kill();
}

} // namespace
} // namespace ostrel::test
