// The playing track's actions and the queue's, as a person uses them on the real application against
// the fake Jellyfin: an album of three tracks started through ostrel-ctl; Now Playing's "Track
// actions" offers the track menu, whose "Add to queue" puts the playing track at the end of "Up
// next"; the queue's "Add Queue to Playlist…" presents the add-to-playlist sheet, and choosing a
// playlist there sends every queued track to the server.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;

// The album "Harbour Lights" (al1) of three tracks, and one playlist, "Road Trip" (pl1).
Response trackActionsAnswer(const FakeJellyfin::Request &request)
{
    if (request.method != "GET")
        return Response::withStatus(204);
    static const std::string tracks =
        R"({"Items":[)"
        R"({"Name":"Harbour Lights","Id":"t1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":1},)"
        R"({"Name":"Salt and Cedar","Id":"t2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":2},)"
        R"({"Name":"Low Tide","Id":"t3","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":3}],)"
        R"("TotalRecordCount":3})";
    if (request.path.ends_with("/Lyrics"))
        return Response::withStatus(404);
    if (request.queryValue("parentId") == "al1")
        return Response::json(tracks);
    if (request.queryValue("ids") == "al1")
        return Response::json(
            R"({"Items":[{"Name":"Harbour Lights","Id":"al1","Type":"MusicAlbum"}],"TotalRecordCount":1})");
    if (request.queryValue("includeItemTypes") == "Playlist" && request.queryValue("limit") != "0")
        return Response::json(
            R"({"Items":[{"Name":"Road Trip","Id":"pl1","Type":"Playlist","ChildCount":4}],"TotalRecordCount":1})");
    return Response::json(R"({"Items":[],"TotalRecordCount":0})");
}

class TrackActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return trackActionsAnswer(request); });
        const QByteArray audio = silentWav(120);
        for (const char *track : {"t1", "t2", "t3"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    }

    void TearDown() override
    {
        if (m_app.isRunning()) {
            EXPECT_TRUE(m_app.quit());
        }
        EXPECT_TRUE(forgetStoredAccount());
    }

    // Signed in, the album playing.
    void signInAndPlayTheAlbum()
    {
        ASSERT_TRUE(m_app.launch());
        ASSERT_TRUE(m_screen.attach(m_app.processId()));
        ASSERT_TRUE(m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName,
                                              SignInServer::password));
        ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(
            QStringLiteral(OSTREL_CTL_BINARY),
            {QStringLiteral("play-item"),
             QStringLiteral(R"({"id":{"kind":"jellyfin","rawValue":"al1"},"kind":"album","name":"Harbour Lights"})")});
        ASSERT_TRUE(process.waitForStarted(10000) && process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0);
    }

    // How many showing buttons carry the name now.
    std::size_t buttonsNamed(const std::string &name)
    {
        const nlohmann::json answer =
            m_screen.request({{"op", "findAll"}, {"role", "push button"}, {"name", name}}, std::chrono::seconds(30));
        return answer.contains("nodes") ? answer["nodes"].size() : 0;
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(TrackActions, nowPlayingsTrackActionsAddThePlayingTrackToTheQueue)
{
    signInAndPlayTheAlbum();
    // The toolbar's queue button opens Now Playing on the queue: the album's next tracks are up next.
    ASSERT_TRUE(m_screen.click(Control::named("check box", "Queue")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Up next")));
    ASSERT_TRUE(m_screen.find(Control::button("Low Tide, The Tidewater Band")));
    const std::size_t before = buttonsNamed("Harbour Lights, The Tidewater Band");

    ASSERT_TRUE(m_screen.click(Control::button("Track actions")));
    for (const char *entry : {"Play next", "Start radio", "Add to playlist\u2026", "Favourite", "Download"})
        EXPECT_TRUE(m_screen.find(Control::menuItem(entry))) << entry;
    ASSERT_TRUE(m_screen.click(Control::menuItem("Add to queue")));

    // One more row names the playing track: it is now the last of "Up next".
    Control added = Control::button("Harbour Lights, The Tidewater Band");
    added.index = int(before);
    EXPECT_TRUE(m_screen.find(added)) << "the playing track is added to the queue";
}

TEST_F(TrackActions, addQueueToPlaylistPresentsTheSheetAndAddsEveryQueuedTrack)
{
    signInAndPlayTheAlbum();
    ASSERT_TRUE(m_screen.click(Control::named("check box", "Queue")));
    ASSERT_TRUE(m_screen.find(Control::button("Salt and Cedar, The Tidewater Band")));
    ASSERT_TRUE(m_screen.click(Control::button("Queue actions")));
    ASSERT_TRUE(m_screen.click(Control::menuItem("Add Queue to Playlist\u2026")));

    ASSERT_TRUE(m_screen.find(Control::named("heading", "Add to playlist"))) << "the sheet is presented";
    ASSERT_TRUE(m_screen.click(Control::button("Road Trip")));
    ASSERT_TRUE(m_screen.waitGone(Control::named("heading", "Add to playlist"))) << "a success closes the sheet";

    const auto added = m_server.fake().requests("POST", "/Playlists/pl1/Items");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].queryValue("ids"), "t1,t2,t3") << "every entry of the queue, in order";
}

} // namespace
} // namespace ostrel::test
