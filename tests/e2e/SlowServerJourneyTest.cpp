// A server that stops answering or answers slowly, as a person meets it on the real application against
// the fake Jellyfin:
// - stopped (its library reads never answered): the home page and then the Albums page each say, while
//   they go on waiting, that the server is slow to answer, and neither asks again meanwhile;
// - every answer late: an album started through ostrel-ctl has its track list and its details asked for
//   together, the first track's audio asked for before anything of the tracks after it, and no upcoming
//   track's plan asked for twice.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// The album "Harbour Lights" (al1) of three tracks.
Response answerAlbum(const FakeJellyfin::Request &request)
{
    if (request.method != "GET")
        return Response::withStatus(204);
    static const std::string tracks =
        R"({"Items":[)"
        R"({"Name":"Harbour Lights","Id":"t1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":1},)"
        R"({"Name":"Salt and Cedar","Id":"t2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":2},)"
        R"({"Name":"Low Tide","Id":"t3","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":3}],)"
        R"("TotalRecordCount":3})";
    if (request.path.starts_with("/Audio/") && request.path.ends_with("/Lyrics"))
        return Response::withStatus(404);
    if (request.queryValue("parentId") == "al1")
        return Response::json(tracks);
    if (request.queryValue("ids") == "al1")
        return Response::json(
            R"({"Items":[{"Name":"Harbour Lights","Id":"al1","Type":"MusicAlbum"}],"TotalRecordCount":1})");
    return Response::json(R"({"Items":[],"TotalRecordCount":0})");
}

bool isAlbumTracks(const FakeJellyfin::Request &request)
{
    return request.path == "/Items" && request.queryValue("parentId") == "al1";
}

bool isAlbumDetails(const FakeJellyfin::Request &request)
{
    return request.path == "/Items" && request.queryValue("ids") == "al1";
}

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
        if (m_app.isRunning()) {
            EXPECT_TRUE(m_app.quit());
        }
        EXPECT_TRUE(forgetStoredAccount());
    }

    void signIn()
    {
        ASSERT_TRUE(m_app.launch());
        ASSERT_TRUE(m_screen.attach(m_app.processId()));
        ASSERT_TRUE(m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName,
                                              SignInServer::password));
        ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    }

    static int ctl(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        if (!process.waitForStarted(10000) || !process.waitForFinished(120000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    std::vector<FakeJellyfin::Request> requestsWhere(bool (*matches)(const FakeJellyfin::Request &))
    {
        std::vector<FakeJellyfin::Request> found;
        for (FakeJellyfin::Request &request : m_server.fake().requests())
            if (matches(request))
                found.push_back(std::move(request));
        return found;
    }

    std::vector<FakeJellyfin::Request> audioRequests(const std::string &track)
    {
        std::vector<FakeJellyfin::Request> found;
        for (FakeJellyfin::Request &request : m_server.fake().requests())
            if (isAudioOf(request, track))
                found.push_back(std::move(request));
        return found;
    }

    bool startReported(const std::string &item)
    {
        for (const FakeJellyfin::Request &request : m_server.fake().requests("POST", "/Sessions/Playing")) {
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_object() && body.value("ItemId", "") == item)
                return true;
        }
        return false;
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
        Response held = answerAlbum(request);
        held.delay = std::chrono::hours(1);
        return held;
    });
    signIn();

    ASSERT_TRUE(m_screen.find(slowText)) << "the home page says why nothing comes";
    EXPECT_FALSE(m_screen.isShowing(unreachableText)) << "it is still waiting, not failed";

    m_server.fake().clearRequests();
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    ASSERT_TRUE(m_screen.waitGone(slowText)) << "the home page's notice went with it";
    ASSERT_TRUE(m_screen.find(Control::ofRole("animation"))) << "the page shows its spinner while it waits";
    ASSERT_TRUE(m_screen.find(slowText)) << "the Albums page says so too, once it has waited long";
    EXPECT_FALSE(m_screen.isShowing(unreachableText));

    // Waiting is not asking again: the page asked for the albums, and nothing twice.
    std::vector<std::string> asked;
    for (const FakeJellyfin::Request &request : m_server.fake().requests())
        if (request.method == "GET" && request.path == "/Items")
            asked.push_back(request.target);
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                            [](const std::string &target) { return target.find("MusicAlbum") != std::string::npos; }));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end()) << "a read was sent again while waiting";
}

TEST_F(SlowServer, anAlbumStartedOnASlowServerAsksTogetherAndForTheFirstTracksAudioFirst)
{
    m_server.fake().setFallback(answerAlbum);
    const QByteArray audio = silentWav(120);
    for (const char *track : {"t1", "t2", "t3"})
        m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    signIn();

    // Every answer now takes this long (under the 10 s a playback request waits for its first byte).
    constexpr auto late = 4s;
    m_server.fake().clearRequests();
    m_server.fake().setAnswerDelay(late);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(
        ctl({QStringLiteral("play-item"),
             QStringLiteral(R"({"id":{"kind":"jellyfin","rawValue":"al1"},"kind":"album","name":"Harbour Lights"})")}),
        0);
    ASSERT_TRUE(runEventsUntil([&] { return startReported("t1"); }, 60s)) << "the first track plays";
    std::fprintf(stderr, "[ figure ] the first track's start report came %lld ms after play-item (answers %lld ms)\n",
                 static_cast<long long>(clock.elapsed()), static_cast<long long>(late.count()));

    // The album's tracks and its details went out together, not one after the other.
    const auto tracks = requestsWhere(isAlbumTracks);
    const auto details = requestsWhere(isAlbumDetails);
    ASSERT_FALSE(tracks.empty());
    ASSERT_FALSE(details.empty());
    const auto apart = std::chrono::abs(details.front().arrived - tracks.front().arrived);
    EXPECT_LT(apart, late / 2) << "the details waited "
                               << std::chrono::duration_cast<std::chrono::milliseconds>(apart).count()
                               << " ms for the track list";

    // Let the upcoming tracks be planned and copied: both are asked for, then once more as long as an
    // answer takes, for any second ask to show.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            const auto second = audioRequests("t2");
            return std::any_of(second.begin(), second.end(), isProbe) && !audioRequests("t3").empty();
        },
        60s))
        << "the tracks after the first are planned";
    runEventsUntil([] { return false; }, 3 * late);

    // The first track's audio went out before anything of the tracks after it.
    const auto first = audioRequests("t1");
    const auto firstRead = std::find_if(first.begin(), first.end(), [](const FakeJellyfin::Request &request) {
        return request.header("Range") != std::optional<std::string>("bytes=0-0");
    });
    ASSERT_NE(firstRead, first.end()) << "the first track's audio was read";
    for (const char *later : {"t2", "t3"}) {
        const auto asked = audioRequests(later);
        ASSERT_FALSE(asked.empty()) << later;
        EXPECT_LT(firstRead->arrived, asked.front().arrived)
            << later << " was asked for (" << asked.front().header("Range").value_or("whole file")
            << ") before the first track's audio";
        EXPECT_LE(std::count_if(asked.begin(), asked.end(), isProbe), 1) << later << "'s plan was asked for again";
    }
    EXPECT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
