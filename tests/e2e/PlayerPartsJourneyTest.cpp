// The player's parts of the signed-in window as a person uses them, on the real application against
// the fake Jellyfin: an album started through ostrel-ctl, its queue ("Up next" with the album's next
// tracks, emptied by "Clear Up Next" from "Queue actions") and its timed lyrics on the lyrics page.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace ostrel::test {
namespace {

// The album "Harbour Lights" (al1) of three tracks; the first has timed lyrics, its first line from
// the start, so it is current at once.
FakeJellyfin::Response answerPlayerParts(const FakeJellyfin::Request &request)
{
    static const std::string tracks =
        R"({"Items":[)"
        R"({"Name":"Harbour Lights","Id":"t1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":1},)"
        R"({"Name":"Salt and Cedar","Id":"t2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":2},)"
        R"({"Name":"Low Tide","Id":"t3","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":3}],)"
        R"("TotalRecordCount":3})";
    if (request.path == "/Audio/t1/Lyrics")
        return FakeJellyfin::Response::json(R"({"Lyrics":[{"Text":"The lamps are lit along the quay","Start":0},)"
                                            R"({"Text":"The boats come slowly in","Start":6000000000}]})");
    if (request.path.starts_with("/Audio/") && request.path.ends_with("/Lyrics"))
        return FakeJellyfin::Response::withStatus(404);
    if (request.queryValue("parentId") == "al1")
        return FakeJellyfin::Response::json(tracks);
    if (request.queryValue("ids") == "al1")
        return FakeJellyfin::Response::json(
            R"({"Items":[{"Name":"Harbour Lights","Id":"al1","Type":"MusicAlbum"}],"TotalRecordCount":1})");
    return FakeJellyfin::Response::json(R"({"Items":[],"TotalRecordCount":0})");
}

class PlayerParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return answerPlayerParts(request); });
        const QByteArray audio = silentWav(120);
        for (const char *track : {"t1", "t2", "t3"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    }

    void TearDown() override { endJourney(m_app); }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    static int ctl(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(PlayerParts, theQueueShowsUpNextAndClearsItAndTheLyricsShowTheirLines)
{
    signIn();
    ASSERT_EQ(
        ctl({QStringLiteral("play-item"),
             QStringLiteral(R"({"id":{"kind":"jellyfin","rawValue":"al1"},"kind":"album","name":"Harbour Lights"})")}),
        0);
    // The toolbar's queue button opens Now Playing on the queue: the album's next tracks are up next.
    ASSERT_TRUE(m_screen.click(Control::named("check box", "Queue")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Up next")));
    ASSERT_TRUE(m_screen.find(Control::button("Salt and Cedar, The Tidewater Band")));
    ASSERT_TRUE(m_screen.find(Control::button("Low Tide, The Tidewater Band")));
    ASSERT_TRUE(m_screen.click(Control::button("Queue actions")));
    ASSERT_TRUE(m_screen.click(Control::menuItem("Clear Up Next")));
    ASSERT_TRUE(m_screen.waitGone(Control::button("Salt and Cedar, The Tidewater Band")));
    ASSERT_TRUE(m_screen.waitGone(Control::button("Low Tide, The Tidewater Band")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Up next"))) << "the heading stays with nothing up next";

    // The lyrics page shows the playing track's lines.
    ASSERT_TRUE(m_screen.click(Control::named("check box", "Lyrics")));
    ASSERT_TRUE(m_screen.find(Control::label("The lamps are lit along the quay")));
    ASSERT_TRUE(m_screen.find(Control::label("The boats come slowly in")));
    EXPECT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
