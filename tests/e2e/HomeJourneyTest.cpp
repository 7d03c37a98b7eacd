// The home page as a person meets it, on the real application against the fake Jellyfin: after signing
// in it shows the stations and the library's newest albums, and a station tile starts playing (the
// server receives the start report of a track of its radio).
#include "tests/audio/DemuxSupport.h"
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/playback/ServedAlbum.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::test {
namespace {

// The newest albums of the fake library, as the server lists them.
constexpr const char *newestAlbums = R"({"Items":[
    {"Id":"aa000000000000000000000000000001","Name":"Low Tide","Type":"MusicAlbum","AlbumArtist":"Harbour"},
    {"Id":"aa000000000000000000000000000002","Name":"Night Drive","Type":"MusicAlbum","AlbumArtist":"Coastline"}],
    "TotalRecordCount":2,"StartIndex":0})";

class HomeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.available());
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // Launches the application and signs in by password.
    void signIn()
    {
        ASSERT_TRUE(m_app.launch());
        ASSERT_TRUE(m_screen.attach(m_app.processId()));
        ASSERT_TRUE(m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName,
                                              SignInServer::password));
    }

    FfmpegFixtures files;
    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(HomeWindow, theHomePageShowsTheStationsAndTheNewestAlbumsAndAStationPlays)
{
    using Response = FakeJellyfin::Response;
    // Two tracks of twenty seconds: the library, its most played and random pools and every mix.
    ServedAlbum album(files, m_server.fake(), {ServedAlbum::sampleRate * 20, ServedAlbum::sampleRate * 20});
    const std::string listing = album.listing().toStdString();
    m_server.fake().route("GET", "/Items", [listing](const FakeJellyfin::Request &request) {
        if (request.queryValue("includeItemTypes") == "MusicAlbum")
            return Response::json(newestAlbums);
        if (request.queryValue("includeItemTypes") == "Audio" && !request.queryValue("isFavorite"))
            return Response::json(listing);
        return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    });
    m_server.fake().setFallback([listing](const FakeJellyfin::Request &request) {
        if (request.method != "GET")
            return Response::withStatus(204);
        if (request.path.find("/InstantMix") != std::string::npos)
            return Response::json(listing);
        return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    });
    signIn();

    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music"))) << "a new session starts on the home page";
    // The row headings read as buttons (a heading with a chevron opens its full list).
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Stations")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Recently added")));
    EXPECT_TRUE(m_screen.find(Control::button("Low Tide")));
    EXPECT_TRUE(m_screen.find(Control::button("Night Drive")));
    EXPECT_TRUE(m_screen.find(Control::button("Deep cuts")));

    ASSERT_TRUE(m_screen.click(Control::button("Library radio")));
    EXPECT_TRUE(runEventsUntil(
        [&] {
            for (const auto &report : album.sessionReports())
                if (report.path == "/Sessions/Playing")
                    return true;
            return false;
        },
        std::chrono::seconds(60)))
        << "the station's first track starts and the server hears of it";
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
