// Where the library's links lead and what playing from a table keeps, on the real application against
// the fake Jellyfin: the artists browser lists the chosen artist's tracks under its heading; the album
// page's artist link shows the artist in the browser and Back returns to the album; a row of a
// playlist's table played with Return plays the playlist, so its disc then reads "Pause".
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;

// Jellyfin's artist ids are 32 hex digits.
constexpr const char *artistID = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

std::string list(const std::string &items, int count)
{
    return R"({"Items":[)" + items + R"(],"TotalRecordCount":)" + std::to_string(count) + R"(,"StartIndex":0})";
}

std::string album()
{
    return R"({"Name":"Kind of Grey","Id":"al1","Type":"MusicAlbum","AlbumArtist":"Miles Grey",)"
           R"("AlbumArtists":[{"Name":"Miles Grey","Id":")" +
           std::string(artistID) + R"("}],"ProductionYear":1959,"ChildCount":2})";
}

std::string track(const std::string &id, const std::string &name, int number, const std::string &entry = {})
{
    return R"({"Name":")" + name + R"(","Id":")" + id +
           R"(","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Kind of Grey",)"
           R"("AlbumArtist":"Miles Grey","Artists":["Miles Grey"],"ArtistItems":[{"Name":"Miles Grey","Id":")" +
           artistID + R"("}],"IndexNumber":)" + std::to_string(number) +
           (entry.empty() ? std::string() : R"(,"PlaylistItemId":")" + entry + "\"") + "}";
}

class LibraryLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return answer(request); });
        const QByteArray audio = silentWav(120);
        for (const char *id : {"t1", "t2"})
            m_server.fake().serveFile(std::string("/Audio/") + id + "/universal", audio, "audio/wav");
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // The library: the album artist "Miles Grey" with the album "Kind of Grey" of two tracks, and the
    // playlist "Road trip" of the same two tracks. Every other read is empty; writes succeed.
    static Response answer(const FakeJellyfin::Request &request)
    {
        if (request.method != "GET")
            return Response::withStatus(204);
        const std::string kind = request.queryValue("includeItemTypes").value_or("");
        const std::string tracks = track("t1", "First Song", 1) + "," + track("t2", "Second Song", 2);
        if (request.path.ends_with("/Artists/AlbumArtists") && request.queryValue("limit") != "0")
            return Response::json(
                list(R"({"Name":"Miles Grey","Id":")" + std::string(artistID) + R"(","Type":"MusicArtist"})", 1));
        if (request.path == "/Playlists/pl1/Items")
            return Response::json(
                list(track("t1", "First Song", 1, "e1") + "," + track("t2", "Second Song", 2, "e2"), 2));
        if (kind == "Playlist")
            return Response::json(list(
                R"({"Name":"Road trip","Id":"pl1","Type":"Playlist","ChildCount":2,"RunTimeTicks":2400000000})", 1));
        const bool ofArtist =
            request.queryValue("artistIds") == artistID || request.queryValue("albumArtistIds") == artistID;
        if (kind == "Audio" && (ofArtist || request.queryValue("parentId") == "al1"))
            return Response::json(list(tracks, 2));
        if (request.queryValue("ids") == "al1" ||
            (kind == "MusicAlbum" && request.queryValue("limit") != "0" && !request.queryValue("searchTerm") &&
             !request.queryValue("isFavorite") && !request.queryValue("genreIds")))
            return Response::json(list(album(), 1));
        return Response::json(list("", 0));
    }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(LibraryLinks, theArtistsBrowserListsTheChosenArtistsTracks)
{
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Artists")));
    ASSERT_TRUE(m_screen.click(Control::button("Miles Grey")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Miles Grey")));
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "First Song"))) << "the table lists the tracks";
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "Second Song")));
    ASSERT_TRUE(m_screen.find(Control::matching("label", "^2 songs, 4 min")));
    ASSERT_TRUE(m_app.quit());
}

TEST_F(LibraryLinks, theAlbumsArtistLinkShowsTheArtistAndBackReturnsToTheAlbum)
{
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Kind of Grey")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Kind of Grey")));
    ASSERT_TRUE(m_screen.find(Control::named("panel", "Kind of Grey"))) << "the album's page";

    ASSERT_TRUE(m_screen.click(Control::button("Miles Grey")));
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "First Song"))) << "the artist's tracks in the browser";
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Miles Grey")));
    // The browser heads the artist's album by its title too; the album's own page is what goes.
    ASSERT_TRUE(m_screen.waitGone(Control::named("panel", "Kind of Grey")));

    ASSERT_TRUE(m_screen.click(Control::button("Back")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Kind of Grey"))) << "Back returns to the album";
    ASSERT_TRUE(m_screen.find(Control::button("Miles Grey")));
    ASSERT_TRUE(m_app.quit());
}

TEST_F(LibraryLinks, aPlaylistRowPlayedFromTheTableKeepsThePlaylistSoItsDiscPauses)
{
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Road trip")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Road trip")));
    ASSERT_TRUE(m_screen.click(Control::matching("table row", "Second Song")));
    ASSERT_TRUE(m_screen.key("Return"));

    Control disc = Control::button("Pause");
    disc.description = "Road trip";
    ASSERT_TRUE(m_screen.find(disc)) << "the playlist plays, so its disc pauses it";
    ASSERT_TRUE(m_screen.click(disc));
    disc.name = "Resume";
    ASSERT_TRUE(m_screen.find(disc)) << "pressed, it paused rather than starting over";
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
