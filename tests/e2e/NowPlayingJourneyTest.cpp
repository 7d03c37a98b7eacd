// Now Playing as a person opens it, on the real application against the fake Jellyfin: an album is
// played from the command line (ostrel-ctl play-item), Now Playing opens with its shortcut and shows
// the track's title, artist and album (with the album's year), and Escape closes it.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>

#include <string>

namespace ostrel::test {
namespace {

constexpr const char *albumJson =
    R"({"Id":"album-1","Name":"Low Tide","Type":"MusicAlbum","AlbumArtist":"The Tidewater Band",
"AlbumArtists":[{"Name":"The Tidewater Band","Id":"artist-1"}],"ProductionYear":1994})";

constexpr const char *trackJson = R"({"Id":"track-1","Name":"Harbour Lights","Type":"Audio","Album":"Low Tide",
"AlbumId":"album-1","Artists":["The Tidewater Band"],"ArtistItems":[{"Name":"The Tidewater Band","Id":"artist-1"}],
"AlbumArtist":"The Tidewater Band","IndexNumber":1,"ParentIndexNumber":1,"RunTimeTicks":200000000,"Container":"wav",
"MediaSources":[{"Id":"track-1","Container":"wav","RunTimeTicks":200000000,"MediaStreams":[{"Type":"Audio","Codec":"pcm_s16le","Channels":2,"SampleRate":44100,"BitDepth":16}]}]})";

std::string items(const std::string &item)
{
    return R"({"Items":[)" + item + R"(],"TotalRecordCount":1,"StartIndex":0})";
}

class NowPlayingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        using Response = FakeJellyfin::Response;
        m_server.fake().serveFile("/Audio/track-1/universal", silentWav(20, 44100, 2), "audio/wav");
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) {
            if (request.method != "GET")
                return Response::withStatus(204);
            if (request.queryValue("ids") == "album-1")
                return Response::json(items(albumJson));
            if (request.queryValue("parentId") == "album-1")
                return Response::json(items(trackJson));
            return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
        });
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    // Runs ostrel-ctl with the arguments; its exit status and what it printed.
    std::pair<int, QByteArray> ctl(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {-1, process.readAll()};
        }
        return {process.exitCode(), process.readAll()};
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(NowPlayingWindow, aPlayedAlbumShowsInNowPlayingAndEscapeClosesIt)
{
    signIn();
    const auto [status, output] =
        ctl({QStringLiteral("play-item"),
             QStringLiteral(R"({"kind":"album","id":{"kind":"jellyfin","rawValue":"album-1"},"name":"Low Tide"})")});
    ASSERT_EQ(status, 0) << output.toStdString();

    // The toolbar's display names the playing track; clicking it opens Now Playing.
    ASSERT_TRUE(m_screen.click(Control::button("Harbour Lights, The Tidewater Band, Low Tide")))
        << "the player bar shows the track, read with its artist and album";
    ASSERT_TRUE(m_screen.find(Control::button("The Tidewater Band"))) << "Now Playing is open";
    ASSERT_TRUE(m_screen.find(Control::button("Low Tide, 1994"))) << "the album with its year";
    ASSERT_TRUE(m_screen.find(Control::label("Playing from")));

    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::button("The Tidewater Band"))) << "Escape closes Now Playing";
    // And the shortcut opens it again.
    ASSERT_TRUE(m_screen.key("ctrl+6"));
    ASSERT_TRUE(m_screen.find(Control::button("The Tidewater Band")));
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
