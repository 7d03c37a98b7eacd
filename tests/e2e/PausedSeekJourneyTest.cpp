// Seeking while paused, on the real application against the fake Jellyfin: an album started and paused
// with ostrel-ctl; a seek from the desktop's media controls (MPRIS, as playerctl sends it) and from the
// window (a click on the "Position" slider, then its arrow and Home keys) shows at once in the toolbar's
// seek row and in Now Playing's times, the Player really is there (MPRIS reads it back), and playback
// stays paused.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>

namespace ostrel::test {
namespace {

// The album "Harbour Lights" (al1) of two tracks of two minutes by "The Tidewater Band" (ar1), as Jellyfin
// lists an album's tracks: each names its artists with their ids.
FakeJellyfin::Response answerPausedSeek(const FakeJellyfin::Request &request)
{
    if (request.queryValue("parentId") == "al1")
        return FakeJellyfin::Response::json(
            R"({"Items":[)"
            R"({"Name":"Harbour Lights","Id":"t1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"ArtistItems":[{"Name":"The Tidewater Band","Id":"ar1"}],"IndexNumber":1},)"
            R"({"Name":"Salt and Cedar","Id":"t2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"ArtistItems":[{"Name":"The Tidewater Band","Id":"ar1"}],"IndexNumber":2}],)"
            R"("TotalRecordCount":2})");
    if (request.queryValue("ids") == "al1")
        return FakeJellyfin::Response::json(
            R"({"Items":[{"Name":"Harbour Lights","Id":"al1","Type":"MusicAlbum"}],"TotalRecordCount":1})");
    if (request.method != "GET")
        return FakeJellyfin::Response::withStatus(204);
    return FakeJellyfin::Response::json(R"({"Items":[],"TotalRecordCount":0})");
}

class PausedSeek : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return answerPausedSeek(request); });
        const QByteArray audio = silentWav(120);
        for (const char *track : {"t1", "t2"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    }

    void TearDown() override { endJourney(m_app); }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    // Runs a tool to its end; its exit code and what it printed (-1 when it did not run or end).
    static std::pair<int, std::string> run(const QString &program, const QStringList &arguments)
    {
        return runMerged(program, arguments);
    }

    // The desktop's media controls: playerctl speaks MPRIS to the application.
    static std::pair<int, std::string> playerctl(const QStringList &arguments)
    {
        return run(QStringLiteral("playerctl"),
                   QStringList{QStringLiteral("-p"), QStringLiteral("ostrel")} + arguments);
    }

    // Whether the Player's position, as MPRIS reads it, comes to `seconds` (within half a second).
    static bool playerIsAt(double seconds)
    {
        return runEventsUntil(
            [seconds] {
                bool ok = false;
                const double at = QString::fromStdString(playerctl({QStringLiteral("position")}).second).toDouble(&ok);
                return ok && std::abs(at - seconds) < 0.5;
            },
            std::chrono::seconds(30));
    }

    // The elapsed and remaining times shown beside the showing "Position" slider.
    ::testing::AssertionResult showsTimes(const std::string &elapsed, const std::string &remaining)
    {
        if (auto found = m_screen.find(Control::label(elapsed)); !found)
            return found;
        return m_screen.find(Control::label("\u2212" + remaining));
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(PausedSeek, aSeekWhilePausedShowsAtOnceInTheToolbarAndInNowPlaying)
{
    signIn();
    const auto started =
        run(QStringLiteral(OSTREL_CTL_BINARY),
            {QStringLiteral("play-item"),
             QStringLiteral(R"({"id":{"kind":"jellyfin","rawValue":"al1"},"kind":"album","name":"Harbour Lights"})")});
    ASSERT_EQ(started.first, 0) << started.second;
    ASSERT_TRUE(runEventsUntil([] { return playerctl({QStringLiteral("status")}).second == "Playing"; },
                               std::chrono::seconds(30)));
    const auto paused = run(QStringLiteral(OSTREL_CTL_BINARY), {QStringLiteral("pause")});
    ASSERT_EQ(paused.first, 0) << paused.second;
    ASSERT_TRUE(runEventsUntil([] { return playerctl({QStringLiteral("status")}).second == "Paused"; },
                               std::chrono::seconds(30)));

    // The toolbar's seek row follows the media controls: 1:00 gone by, 1:00 to go (a minus sign before
    // the remaining time).
    ASSERT_EQ(playerctl({QStringLiteral("position"), QStringLiteral("60")}).first, 0);
    ASSERT_TRUE(showsTimes("1:00", "1:00"));

    // Now Playing, open while paused, follows the next seek too.
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Harbour Lights, The Tidewater Band")));
    ASSERT_TRUE(m_screen.find(Control::button("The Tidewater Band"))) << "Now Playing is open";
    ASSERT_EQ(playerctl({QStringLiteral("position"), QStringLiteral("90")}).first, 0);
    ASSERT_TRUE(showsTimes("1:30", "0:30"));

    // From the window: a click in the middle of Now Playing's slider seeks to the middle of the track and
    // gives the slider the keys; Right goes 5 s on, Left 5 s back, Home to the start.
    const Control slider = Control::named("slider", "Position");
    ASSERT_TRUE(m_screen.click(slider));
    ASSERT_TRUE(showsTimes("1:00", "1:00"));
    ASSERT_TRUE(playerIsAt(60));
    ASSERT_TRUE(m_screen.find(slider.in("focused")));
    ASSERT_TRUE(m_screen.key("Right"));
    ASSERT_TRUE(showsTimes("1:05", "0:55"));
    ASSERT_TRUE(playerIsAt(65));
    ASSERT_TRUE(m_screen.key("Left"));
    ASSERT_TRUE(m_screen.key("Left"));
    ASSERT_TRUE(showsTimes("0:55", "1:05"));
    ASSERT_TRUE(m_screen.key("Home"));
    ASSERT_TRUE(showsTimes("0:00", "2:00"));
    ASSERT_TRUE(playerIsAt(0));

    // Closed again, the toolbar shows where the Player is, and its own slider seeks too.
    ASSERT_TRUE(m_screen.click(Control::button("Close")));
    ASSERT_TRUE(m_screen.waitGone(Control::button("The Tidewater Band")));
    ASSERT_TRUE(showsTimes("0:00", "2:00"));
    ASSERT_TRUE(m_screen.click(slider));
    ASSERT_TRUE(showsTimes("1:00", "1:00"));
    ASSERT_TRUE(playerIsAt(60));
    EXPECT_EQ(playerctl({QStringLiteral("status")}).second, "Paused") << "the seeks did not resume playback";

    EXPECT_TRUE(m_app.quit());
}

// Before anything plays there is nothing to play or to seek: the toolbar's transport is disabled and
// must say so to a screen reader, as it does once a track is there.
TEST_F(PausedSeek, withNothingToPlayTheToolbarsTransportIsDisabledInTheTree)
{
    signIn();
    for (const char *control : {"Previous", "Play", "Next"}) {
        ASSERT_TRUE(m_screen.find(Control::button(control))) << control;
        EXPECT_FALSE(m_screen.isShowing(Control::button(control).in("enabled"))) << control << " is disabled";
    }
    const auto started =
        run(QStringLiteral(OSTREL_CTL_BINARY),
            {QStringLiteral("play-item"),
             QStringLiteral(R"({"id":{"kind":"jellyfin","rawValue":"al1"},"kind":"album","name":"Harbour Lights"})")});
    ASSERT_EQ(started.first, 0) << started.second;
    EXPECT_TRUE(m_screen.find(Control::button("Next").in("enabled"))) << "with a track the transport acts";
    EXPECT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
